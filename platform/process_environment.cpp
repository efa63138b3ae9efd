// The private runtime folder Qt asks for when a process runs outside a login session.
#include "platform/process_environment.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateMode = 0700;

// Whether the open folder is a directory of ours that no one else can enter.
bool IsPrivateFolder(int descriptor)
{
    struct stat info {};
    return fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 07777) == kPrivateMode;
}

// Opens path itself, never what a symbolic link there names; -1 when it is no directory.
int OpenFolder(const std::string& path)
{
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsPrivateFolder(const std::string& path)
{
    const int descriptor = OpenFolder(path);
    if (descriptor < 0)
        return false;
    const bool usable = IsPrivateFolder(descriptor);
    close(descriptor);
    return usable;
}

std::string TemporaryDirectory()
{
    const char* directory = std::getenv("TMPDIR");
    if (directory != nullptr && directory[0] == '/')
        return directory;
    return "/tmp";
}

// The per-user folder, made here when missing. Someone else may have put a folder or a link of
// that name first: unless it is ours and private, it is not used.
bool MakeUserFolder(const std::string& path)
{
    const bool made = mkdir(path.c_str(), kPrivateMode) == 0;
    const int descriptor = OpenFolder(path);
    if (descriptor < 0)
        return false;
    struct stat info {};
    // A folder made just now takes the process's umask; only it is set to the private mode.
    if (made && fstat(descriptor, &info) == 0 && info.st_uid == geteuid())
        fchmod(descriptor, kPrivateMode);
    const bool usable = IsPrivateFolder(descriptor);
    close(descriptor);
    return usable;
}

// A folder made for this process alone, removed with what it holds when the process exits.
std::string& ProcessFolder()
{
    static std::string path;
    return path;
}

void RemoveProcessFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(ProcessFolder(), ignored);
}

bool MakeProcessFolder(const std::string& base)
{
    std::string pattern = base + "/talwick-runtime-" + std::to_string(geteuid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    ProcessFolder() = pattern;
    std::atexit(RemoveProcessFolder);
    return true;
}

} // namespace

void PrepareProcessEnvironment()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
        return;
    const std::string base = TemporaryDirectory();
    std::string folder = base + "/talwick-runtime-" + std::to_string(geteuid());
    if (!MakeUserFolder(folder)) {
        if (ProcessFolder().empty() && !MakeProcessFolder(base))
            return;
        folder = ProcessFolder();
    }
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}
