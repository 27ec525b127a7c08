// Files and folders. Paths are UTF-16 inside the program and UTF-8 on the file system; the
// folder separator is '/'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Text.h"

constexpr char16_t kPathSeparator = u'/';

// The file-system form of a path (UTF-8).
std::string NativePath(WStringView path);
WString PathFromNative(std::string_view native);

// Full path of the running executable, and its folder without a trailing separator.
WString GetExecutablePath();
// Tests point the executable's folder elsewhere (an empty text restores the real one); the
// executable's path then reads as that folder + "/quorlen".
void SetExecutableFolderForTest(const WString& folder);

// True when a file or folder exists at exactly that path.
bool PathExistsOnDisk(WStringView path);
// What is at a path (links followed): whether it is a regular file, its size and which file it
// is (device and inode, so that a file replaced under the same name is told apart). False when
// nothing is there.
struct FileStatus {
    bool regular = false;
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
};
bool GetFileStatus(WStringView path, FileStatus& out);
// True when the path itself (a trailing separator aside) is a symbolic link, wherever it leads.
bool IsLinkOnDisk(WStringView path);
bool IsFolderOnDisk(WStringView path);
// Creates one folder; false when it exists already or its parent is missing.
bool CreateOneFolder(WStringView path);
// Removes a file (a link itself, never what it leads to), or a folder only when it is empty.
bool RemoveFileOnDisk(WStringView path);
bool RemoveEmptyFolder(WStringView path);

// The user's documents and desktop folders (never created). False or empty when unknown.
bool GetDocumentsFolder(WString& out);
WString GetDesktopFolder();
// Tests point both at a folder of their own (an empty text restores the real ones).
void SetUserFoldersForTest(const WString& documents, const WString& desktop);

// Why a file could not be read whole.
struct FileReadFailure {
    enum Kind { None, Open, NotRegular, TooLarge, Read, Memory };
    Kind kind = None;
    int error = 0;   // the system's errno for Open and Read, else 0
};
// Reads a whole named file, refusing more than maxBytes. The file is opened without blocking and
// only a regular file is read, so a FIFO, a device or a socket that a user or another program
// put under a file's name is refused at once instead of hanging the program. Without
// followLinks, a file name that is a symbolic link is refused too. False (out untouched, `why`
// told) on any failure.
bool ReadWholeFile(WStringView path, std::string& out, size_t maxBytes, FileReadFailure* why = nullptr,
                   bool followLinks = true);

// Writes a file so that it is either wholly replaced or left as it was: the bytes go to a
// temporary file in the same folder, which is renamed over the target after a complete write.
bool WriteFileAtomic(WStringView path, const void* data, size_t size);

// The same, in pieces: Write as often as needed, then Commit. Flush first puts the whole
// temporary file on the disk, so that a set of files can all be written before any replaces its
// target; Commit then renames it over the target and syncs the folder. Destroying an uncommitted
// writer removes the temporary file and leaves the target untouched. The temporary file is the
// target's name + ".tmp" + six letters, made with the process's umask.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(WStringView path);
    bool Write(const void* data, size_t size);
    bool Flush();
    bool Commit();
    void Abandon();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    bool failed_ = false;
    bool flushed_ = false;
    std::string target_;
    std::string temp_;
};

// Removes the temporary files that writers of this target left behind (a program that ended
// while it wrote).
void RemoveLeftoverTempFiles(WStringView path);

// Test seam for crash safety: every step of writing a file (each write, the flush, each rename;
// the sheet database marks its commit too) is counted, and with a step number set the process
// ends at that step with _exit(kCrashExitCode), as if it had crashed there (a write is cut off
// half-way). 0 turns it off.
constexpr int kCrashExitCode = 86;
void SetCrashAtFileStepForTest(int step);
void FileWriteStep();
int FileWriteStepsForTest();

// Our own INI reader: section and key names compare case-insensitively (ASCII), values are
// trimmed and lose one pair of surrounding quotes, and are cut to maxChars characters. A file
// with a UTF-8 or UTF-16 byte-order mark is read in that encoding, otherwise as UTF-8 when it is
// valid UTF-8 and in the ANSI code page when not. Backslashes are ordinary characters.
WString ReadIniString(WStringView iniPath, WStringView section, WStringView key,
                      WStringView defaultValue, size_t maxChars = 1023);
