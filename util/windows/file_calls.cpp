// The host's file calls on Windows. No FIFO there holds an open, so the open is a plain one;
// but the C runtime would open in text mode (a line feed written as CR LF) and let child
// processes inherit the file, so both are said no to. Names are UTF-8: the programs' manifest
// makes that the code page of the C runtime's calls, and Windows' own calls get UTF-16.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "util/file_calls.h"
#include "util/output_file.h"
#include "util/utf8.h"

namespace pc {

int open_without_blocking(const char* path, int flags, unsigned mode)
{
    return ::_open(path, flags | _O_BINARY | _O_NOINHERIT, static_cast<int>(mode));
}

bool is_fifo(const std::string&) { return false; }

// A write on Windows cannot be made to stop waiting by a mode of its descriptor: the stop's
// handler cancels the write that waits (CancelSynchronousIo), where the stop is caught.
void note_output_stream(int) {}
void stop_waiting_for_readers() {}
void wait_for_readers_again() {}

namespace {

std::wstring wide(const std::string& utf8)
{
    const std::u16string text = utf8_to_utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

// Windows keeps only whether a file may be written, which a new file has anyway.
unsigned file_mode_or(const std::string&, unsigned otherwise) { return otherwise; }

bool set_file_mode(int, unsigned) { return true; }

bool sync_file(int fd) { return ::_commit(fd) == 0; }

bool replace_file(const std::string& fresh, const std::string& target)
{
    // rename() refuses an existing target on Windows; this replaces it, as POSIX's does.
    if (MoveFileExW(wide(fresh).c_str(), wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

void remove_file(const std::string& path) { ::_unlink(path.c_str()); }

bool is_regular_file(int fd)
{
    struct _stat64 st {};
    return ::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

bool write_at(int fd, std::string_view bytes, uint64_t offset)
{
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
    return write_all(fd, bytes);
}

bool cut_file(int fd, uint64_t size) { return ::_chsize_s(fd, static_cast<__int64>(size)) == 0; }

std::string running_program_file()
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);  // cut short: a longer name than MAX_PATH
    }
    return utf16_to_utf8(std::u16string(name.begin(), name.end()));
}

bool has_folder_part(const std::string& name)
{
    return name.find_first_of("/\\") != std::string::npos || (name.size() >= 2 && name[1] == ':');
}

}  // namespace pc
