/*
 * Wraps POSIX file calls for UTF-16 paths, which are converted to UTF-8 before they reach the
 * system. AtomicFileWriter replaces files in steps: Open makes a temporary file beside the target,
 * Write fills it, Flush syncs and closes it, and Commit renames it over the target, which keeps
 * its old content until then. INI lookups read through ReadWholeFile, so its size limit and
 * regular-file check apply to them too. Test state at file scope can redirect the folders or end
 * the process at a chosen step of a write.
 */
#include "platform/Files.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

namespace {
WString g_exeFolderOverride;
// Kept apart from the two strings because an empty override has a meaning of its own while this is
// on: that folder does not exist.
bool g_userFoldersOverridden = false;
WString g_documentsOverride;
WString g_desktopOverride;

int g_crashAtStep = 0;
// Counted even when no crash is set, which lets a test find out how many steps a write has.
int g_fileSteps = 0;

// True when this step is the one the test seam ends the process at.
bool CrashesHere()
{
    ++g_fileSteps;
    return g_crashAtStep > 0 && g_fileSteps == g_crashAtStep;
}

// write() may take fewer bytes than asked, so the loop goes on after the part taken, and an
// interrupted call is retried. After a failure, part of the data may already be in the file.
bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Folds A to Z alone; other letters must match exactly.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool EqualNoCase(WStringView a, WStringView b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// A byte order mark (0xFEFF) counts as a blank, so one at the start of a line does not become part
// of a name.
WStringView Trim(WStringView s)
{
    auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Tries the byte order marks first, then UTF-8, and falls back to the ANSI code page when the
// UTF-8 result holds a replacement character.
WString DecodeIniBytes(const std::string& raw)
{
    const auto* b = reinterpret_cast<const uint8_t*>(raw.data());
    size_t n = raw.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return MultiByteToWide(CP_UTF16LE, raw.data() + 2, n - 2);
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return MultiByteToWide(CP_UTF16BE, raw.data() + 2, n - 2);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return Utf8ToWide(std::string_view(raw).substr(3));
    WString asUtf8 = Utf8ToWide(raw);
    if (asUtf8.find(u'\xFFFD') == WString::npos) return asUtf8;
    return MultiByteToWide(CP_ACP, raw.data(), n);
}
}   // namespace

std::string NativePath(WStringView path) { return WideToUtf8(path); }
WString PathFromNative(std::string_view native) { return Utf8ToWide(native); }

WString GetExecutablePath()
{
    // The override is a folder, so a file name is added: callers get the path of a file either
    // way.
    if (!g_exeFolderOverride.empty()) return g_exeFolderOverride + u"/quorlen";
    char buf[4096];
    // readlink writes no terminating null, so the length it returns is what bounds the text.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return WString();
    return PathFromNative(std::string_view(buf, size_t(n)));
}

void SetExecutableFolderForTest(const WString& folder) { g_exeFolderOverride = folder; }

bool PathExistsOnDisk(WStringView path)
{
    if (path.empty()) return false;
    struct stat st;
    // stat follows links, so a link whose target is missing counts as not existing, while
    // IsLinkOnDisk still reports it.
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

bool IsLinkOnDisk(WStringView path)
{
    if (path.empty()) return false;
    // A trailing slash would make lstat look at the folder behind the link, so "/a/link/" is asked
    // about as "/a/link". A lone "/" is kept.
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool GetFileStatus(WStringView path, FileStatus& out)
{
    if (path.empty()) return false;
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0) return false;
    out.regular = S_ISREG(st.st_mode);
    out.size = st.st_size > 0 ? uint64_t(st.st_size) : 0;
    // Device and inode together identify a file: two paths with equal pairs name the same one.
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    return true;
}

bool IsFolderOnDisk(WStringView path)
{
    if (path.empty()) return false;
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates one level: it fails when the parent is missing and also when the folder already exists.
// The umask reduces the mode, for example 0777 to 0755 with 022.
bool CreateOneFolder(WStringView path)
{
    if (path.empty()) return false;
    return ::mkdir(NativePath(path).c_str(), 0777) == 0;
}

// Removes a link itself, not the file it points to.
bool RemoveFileOnDisk(WStringView path) { return !path.empty() && ::unlink(NativePath(path).c_str()) == 0; }

bool RemoveEmptyFolder(WStringView path) { return !path.empty() && ::rmdir(NativePath(path).c_str()) == 0; }

bool GetDocumentsFolder(WString& out)
{
    if (g_userFoldersOverridden) {
        if (g_documentsOverride.empty()) return false;
        out = g_documentsOverride;
        return true;
    }
    QString p = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (p.isEmpty()) return false;
    out = WString(reinterpret_cast<const char16_t*>(p.utf16()), size_t(p.size()));
    return true;
}

WString GetDesktopFolder()
{
    if (g_userFoldersOverridden) return g_desktopOverride;
    QString p = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return WString(reinterpret_cast<const char16_t*>(p.utf16()), size_t(p.size()));
}

void SetUserFoldersForTest(const WString& documents, const WString& desktop)
{
    // Two empty strings switch back to the system's folders.
    g_userFoldersOverridden = !(documents.empty() && desktop.empty());
    g_documentsOverride = documents;
    g_desktopOverride = desktop;
}

// The checks are made on the open descriptor, so the file checked is the file read. out is
// assigned after the last byte has arrived, so a failure leaves it as it was; why, if given, is
// filled on success too.
bool ReadWholeFile(WStringView path, std::string& out, size_t maxBytes, FileReadFailure* why, bool followLinks)
{
    FileReadFailure failure;
    auto fail = [&](FileReadFailure::Kind kind, int error) {
        failure.kind = kind;
        failure.error = error;
        if (why) *why = failure;
        return false;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever. It
    // changes nothing for a regular file.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    // With followLinks off, a link as the last part of the path ends here as well, with ELOOP as
    // the error.
    if (fd < 0) return fail(FileReadFailure::Open, errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(FileReadFailure::Open, errno);
    if (!S_ISREG(st.st_mode)) return fail(FileReadFailure::NotRegular, 0);
    // A file of exactly maxBytes is accepted.
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) return fail(FileReadFailure::TooLarge, 0);
    std::string data;
    try {
        data.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        return fail(FileReadFailure::Memory, 0);
    }
    size_t got = 0;
    // read() may return less than asked, so got moves on by what arrived. An empty file skips the
    // loop and succeeds with an empty string.
    while (got < data.size()) {
        const ssize_t r = ::read(fd, data.data() + got, data.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return fail(FileReadFailure::Read, errno);
        if (r == 0) return fail(FileReadFailure::Read, 0);   // the file shrank while it was read
        got += size_t(r);
    }
    out = std::move(data);
    if (why) *why = failure;
    return true;
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

namespace {

constexpr char kTempMarker[] = ".tmp";
// Open builds temporary names with this tail length and RemoveLeftoverTempFiles recognises them by
// it, so both must use the same constants.
constexpr size_t kTempTailLength = 6;

// The folder part of a native path ("." for a bare name).
std::string FolderOf(const std::string& native)
{
    // "/a/b.ini" gives "/a", "/b.ini" gives "/" and "b.ini" gives ".".
    const size_t cut = native.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : native.substr(0, cut);
}

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}   // namespace

bool AtomicFileWriter::Open(WStringView path)
{
    // A writer can be used again; an unfinished earlier write is dropped first.
    Abandon();
    target_ = NativePath(path);
    if (target_.empty()) return false;
    // A new name beside the target, made with the usual permissions less the process's umask
    // (the system applies it to the mode asked for here).
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string name = target_ + kTempMarker;
        // sizeof counts the terminating null, so one is taken off to leave the 62 letters and
        // digits.
        for (size_t i = 0; i < kTempTailLength; ++i) name += letters[random() % (sizeof letters - 1)];
        // O_EXCL makes an existing name fail with EEXIST instead of opening it. That error gets
        // another try with new letters; others, such as a missing folder, end the loop.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) temp_ = name;
        else if (errno != EEXIST) break;
    }
    if (fd_ < 0) return false;
    // Keep the old file's permissions when there is one.
    struct stat st;
    // fchmod is not subject to the umask, so a mode of 0640 is taken over exactly.
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
    failed_ = false;
    flushed_ = false;
    return true;
}

void SetCrashAtFileStepForTest(int step)
{
    g_crashAtStep = step;
    // Counting starts afresh, so step 1 is the first one after this call.
    g_fileSteps = 0;
}

int FileWriteStepsForTest() { return g_fileSteps; }

void FileWriteStep()
{
    // _exit runs no destructors, so the temporary file stays behind as it would after a real
    // crash.
    if (CrashesHere()) ::_exit(kCrashExitCode);
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    // A failure sticks: later writes are refused, and Flush and Commit report it.
    if (fd_ < 0 || failed_) return false;
    if (size == 0) return true;
    if (CrashesHere()) {
        // Leaves half the block, rounded down, in the temporary file: 2 of 5 bytes.
        WriteAll(fd_, static_cast<const char*>(data), size / 2);
        ::_exit(kCrashExitCode);
    }
    if (!WriteAll(fd_, static_cast<const char*>(data), size)) failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::Flush()
{
    // A repeated call returns the first one's outcome, so Commit may follow an explicit Flush.
    if (flushed_) return !failed_;
    if (fd_ < 0) return false;
    FileWriteStep();
    bool ok = !failed_ && ::fsync(fd_) == 0;
    // close() stands first in the expression so that it runs even after a failed fsync; its own
    // error counts as a failure too.
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    flushed_ = true;
    failed_ = !ok;
    FileWriteStep();
    return ok;
}

bool AtomicFileWriter::Commit()
{
    if (temp_.empty() || !Flush()) {
        Abandon();
        return false;
    }
    // The data was synced by Flush before this, so the target name does not come to stand for
    // unwritten content. Both names are in one folder, which lets rename replace the target in a
    // single step.
    const bool ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp_.c_str());
    // Forgetting the name keeps a later Abandon, including the destructor's, from unlinking
    // anything.
    temp_.clear();
    flushed_ = false;
    FileWriteStep();
    // The rename itself is on the disk once the folder is.
    if (ok) SyncFolder(FolderOf(target_));
    FileWriteStep();
    return ok;
}

// May be called at any time and more than once, as each part checks whether there is something to
// undo.
void AtomicFileWriter::Abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    flushed_ = false;
}

// Cleans up after a process that ended between Open and Commit. It must not run while a writer for
// the same path is open, because that writer's temporary file matches as well.
void RemoveLeftoverTempFiles(WStringView path)
{
    const std::string target = NativePath(path);
    const std::string folder = FolderOf(target);
    const size_t cut = target.rfind('/');
    const std::string prefix = (cut == std::string::npos ? target : target.substr(cut + 1)) + kTempMarker;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    bool removed = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // For "a.ini" the prefix is "a.ini.tmp", 9 characters, so a match has 15:
        // "a.ini.tmpX3k9Qz" fits, "a.ini.tmp" does not.
        if (name.size() != prefix.size() + kTempTailLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string full = folder + "/" + name;
        struct stat st;
        // lstat with the regular-file test leaves links and folders of a matching name alone.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0) removed = true;
    }
    ::closedir(d);
    if (removed) SyncFolder(folder);
}

bool WriteFileAtomic(WStringView path, const void* data, size_t size)
{
    AtomicFileWriter w;
    // The chain stops at the first failure, and the temporary file is then removed by Commit or by
    // the destructor.
    return w.Open(path) && w.Write(data, size) && w.Commit();
}

// Returns the first match in file order; section and key ignore ASCII case. The default is used
// when the file, section or key is missing, and is cut to maxChars as well. A key with nothing
// after '=' gives an empty string, not the default.
WString ReadIniString(WStringView iniPath, WStringView section, WStringView key,
                      WStringView defaultValue, size_t maxChars)
{
    auto cut = [maxChars](WStringView v) { return WString(v.substr(0, std::min(v.size(), maxChars))); };
    std::string raw;
    if (!ReadWholeFile(iniPath, raw, 16u << 20)) return cut(defaultValue);
    WString text = DecodeIniBytes(raw);
    WStringView rest(text);
    bool inSection = false;
    while (!rest.empty()) {
        // Either character ends a line. CR LF yields an extra empty line, which is skipped below.
        size_t eol = rest.find_first_of(u"\r\n");
        WStringView line = rest.substr(0, eol);
        rest = eol == WStringView::npos ? WStringView() : rest.substr(eol + 1);
        line = Trim(line);
        if (line.empty() || line.front() == u';' || line.front() == u'#') continue;
        if (line.front() == u'[') {
            size_t close = line.find(u']');
            // Without a closing bracket the rest of the line is the name.
            WStringView name = line.substr(1, close == WStringView::npos ? WStringView::npos : close - 1);
            inSection = EqualNoCase(Trim(name), section);
            continue;
        }
        if (!inSection) continue;
        // The first '=' splits the line, so "a=b=c" has the value "b=c".
        size_t eq = line.find(u'=');
        if (eq == WStringView::npos) continue;
        if (!EqualNoCase(Trim(line.substr(0, eq)), key)) continue;
        WStringView value = Trim(line.substr(eq + 1));
        // One matching pair of quotes is removed after trimming, so blanks inside the quotes
        // survive. The size test keeps a value that is a single quote character.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return cut(value);
    }
    return cut(defaultValue);
}
