# What the Windows build packs.
