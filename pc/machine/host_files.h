// The host's file calls behind the runtime's open. Kept apart because the host's headers
// define O_RDONLY and friends as macros with other values than DOS's.
#pragma once

#include <string>
#include <vector>

namespace pc {

enum class FileAccess { read, write, read_write };

// Opens an existing file without blocking on a FIFO or taking a terminal; -1 on failure.
// A bare file name (no folder) is one of the program's data files: it is looked up in the
// data folder, with its case ignored as DOS ignores it.
int open_existing_file(const char* path, FileAccess access);

// Picks the data folder once, before the program runs: the first of the current folder,
// setting_dir (when given) and the installed data folder beside the program that holds
// first_file. When none does, the current folder stays, and the first data file that
// cannot be opened is followed by one line for the user (told_user.h) naming the folders
// tried (setting_dir as the user gave it: setting_name) and what to do.
void choose_data_folder(const std::string& first_file, const std::string& setting_dir,
                        const std::string& setting_name = "ZAPNIK_DATA");

// Where the data file name (a bare name, as the program gives it) is in the data folder;
// empty when it is not there.
std::string data_file_path(const std::string& name);
// The data files the program has opened so far, by the names it gave, each once.
const std::vector<std::string>& data_files_opened();

// The folders choose_data_folder looks in, in order, and what each is.
struct DataFolder {
    std::string path;
    std::string what;
};
std::vector<DataFolder> data_folder_candidates(const std::string& setting_dir,
                                               const std::string& setting_name = "ZAPNIK_DATA");

// The name of the entry of folder that is name but for case (the exact one first), or
// empty when there is none.
std::string find_ignoring_case(const std::string& folder, const std::string& name);

}  // namespace pc
