#include "filters/spool_files.h"

#include "filters/page_spool.h"
#include "framework/services/string_conversion.h"
#include "platform/toolsh/file_system.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>

namespace {

// The platform's path limit, terminator included.
constexpr size_t kPathLimit = 260;
// The longest job stem in hexadecimal: the device, process and drawn
// number, and their joints.
constexpr size_t kLongestStem = 8 + 1 + 8 + 1 + 16;
// The longest page name in a job's folder: the page count and a retry.
constexpr size_t kLongestPage = 8 + 1 + 8;
// The numbers a job stem has.
constexpr int kJobNumbers = 3;
// The most digits a number of a stem has: the drawn one's 64 bits.
constexpr size_t kMostDigits = 16;

// Names in use are skipped, a job's stem and a page's name alike; past
// this many tries no name is left.
constexpr DWORD kNameTries = 256;

// The names a job start acts on (a lock claimed, a file removed): the rest
// of what gone jobs left waits for the next start, so that no start spends
// more than this on others' leftovers.
constexpr size_t kReclaimedPerStart = 1024;

std::u16string hex(std::uint64_t value) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(value));
    return toWideString(digits);
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// How many numbers in hexadecimal, joined, `stem` has; 0 when it is not
// of that form.
int numbersIn(const std::string& stem) {
    int numbers = 0;
    size_t digits = 0;
    for (const char c : stem + '-') {
        if (c != '-') {
            if (!isHexDigit(c) || ++digits > kMostDigits)
                return 0;
            continue;
        }
        if (digits == 0)
            return 0;
        ++numbers;
        digits = 0;
    }
    return numbers;
}

// The stem of a name that ends in `extension`, or empty.
std::string stemOf(const std::string& name, const std::string& extension) {
    if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension))
        return {};
    return name.substr(0, name.size() - extension.size());
}

// The lock name of the job a lock or folder name of the spool's forms
// belongs to, or empty for any other name.
std::string lockOf(const std::string& name) {
    for (const GSpoolExtensions& kind : spoolkind::kAll) {
        if (numbersIn(stemOf(name, kind.lock)) == kJobNumbers)
            return name;
        const std::string stem = stemOf(name, kind.folder);
        if (numbersIn(stem) == kJobNumbers)
            return stem + kind.lock;
    }
    return {};
}

// Each page claims its two files by creating them: anything at the name
// (a link too, wherever it leads) is someone else's unless the holder of
// the stem may remove it.
enum class Claim { kTaken, kInUse, kFailed };

Claim claim(const std::string& path) {
    RWFileSystem& files = RWCurrentFileSystem();
    if (files.openOwn(path.c_str(), RWOwnOpen::kNew))
        return Claim::kTaken;
    return files.exists(path.c_str()) ? Claim::kInUse : Claim::kFailed;
}

// The job holds the folder: the caller's own file at a name in it was left
// by a job that held it before and is gone.
Claim claimReclaiming(const std::string& path) {
    const Claim first = claim(path);
    if (first != Claim::kInUse || !RWCurrentFileSystem().removeUnheld(path.c_str()))
        return first;
    return claim(path);
}

// The folder of a stem whose lock the job just took: made, or the user's
// own that a gone job left there, taken over. Anything else at the name
// holds the stem.
Claim claimFolder(const std::string& path, std::unique_ptr<RWHeldDirectory>& folder) {
    RWFileSystem& files = RWCurrentFileSystem();
    folder = files.holdDirectory(path.c_str(), RWDirectoryHold::kMake);
    if (folder)
        return Claim::kTaken;
    if (!files.exists(path.c_str()))
        return Claim::kFailed;
    folder = files.holdDirectory(path.c_str(), RWDirectoryHold::kTakeOver);
    return folder ? Claim::kTaken : Claim::kInUse;
}

// A job's hold on its stem: the lock and the folder, which goes first
// (emptied by then: every file of the job holds this until it is gone).
class GJobHold final : public RWFileLock {
public:
    GJobHold(std::unique_ptr<RWFileLock> lock, std::unique_ptr<RWHeldDirectory> folder)
        : fLock(std::move(lock)), fFolder(std::move(folder)) {}

private:
    std::unique_ptr<RWFileLock> fLock;
    std::unique_ptr<RWHeldDirectory> fFolder;  // after the lock, so released before it
};

WORD statusOf(RWDirectoryState state) {
    return state == RWDirectoryState::kRefused ? GPageSpool::kDirectoryRefused : GPageSpool::kNoDirectory;
}

}  // namespace

GSpoolFiles::GSpoolFiles(const GSpoolExtensions& extensions)
    : fPageExtension(toWideString(extensions.page)), fFontExtension(toWideString(extensions.font)),
      fLockExtension(toWideString(extensions.lock)), fFolderExtension(toWideString(extensions.folder)) {}

bool GSpoolFiles::chooseDirectory(const std::vector<std::u16string>& directories, WORD& status) {
    status = GPageSpool::kNoDirectory;
    for (size_t i = 0; i < directories.size(); ++i) {
        const std::u16string& directory = directories[i];
        RWDirectoryState state = RWDirectoryState::kMissing;
        const size_t folder = directory.size() + 1 + kLongestStem + fFolderExtension.size() + 1 + kLongestPage;
        if (!directory.empty() && folder + fPageExtension.size() + 1 <= kPathLimit &&
            folder + fFontExtension.size() + 1 <= kPathLimit)
            state = RWCurrentFileSystem().directoryState(fileSystemPath(directory).c_str());
        if (state == RWDirectoryState::kUsable) {
            fDirectory = directory;
            return true;
        }
        if (i == 0)
            status = statusOf(state);
    }
    return false;
}

std::string GSpoolFiles::pathOf(const std::u16string& name) const {
    return fileSystemPath(fDirectory + u"\\" + name);
}

std::string GSpoolFiles::pagePathOf(const std::u16string& name) const {
    return pathOf(fJobFolder + u"\\" + name);
}

// Only the user's own names can be a gone job's: anyone may make a name of
// the spool's forms, and such a name costs one look, never a lock made for
// it or anything of it opened. A job whose lock someone holds runs, and so
// does one whose folder someone holds (removeFolder cannot take it), its
// lock file's name gone or not.
void GSpoolFiles::reclaimLeftovers() const {
    RWFileSystem& files = RWCurrentFileSystem();
    std::map<std::string, std::string> jobs;  // each job's folder (or none) under its lock name
    for (const std::string& name : files.names(fileSystemPath(fDirectory).c_str())) {
        const std::string lock = lockOf(name);
        const bool folder = name != lock;
        const std::string path = pathOf(toWideString(name));
        if (lock.empty() || !(folder ? files.isOwnDirectory(path.c_str()) : files.isOwnFile(path.c_str())))
            continue;
        std::string& found = jobs[lock];
        if (folder)
            found = name;
    }
    size_t work = 0;
    for (const auto& [lock, folder] : jobs) {
        if (work >= kReclaimedPerStart)
            return;
        ++work;
        RWLockClaim claim = RWLockClaim::kFailed;
        const std::unique_ptr<RWFileLock> held = files.claimLock(pathOf(toWideString(lock)).c_str(), claim);
        if (held && !folder.empty())
            work += removeFolder(folder);
    }
}

size_t GSpoolFiles::removeFolder(const std::string& name) const {
    RWFileSystem& files = RWCurrentFileSystem();
    const std::u16string folder = toWideString(name);
    const std::unique_ptr<RWHeldDirectory> held =
        files.holdDirectory(pathOf(folder).c_str(), RWDirectoryHold::kTakeOver);
    if (!held)
        return 0;
    const std::vector<std::string> names = files.names(pathOf(folder).c_str());
    for (const std::string& file : names)
        files.removeUnheld(pathOf(folder + u"\\" + toWideString(file)).c_str());
    return names.size();
}

void GSpoolFiles::reclaimLeftoversIn(const std::vector<std::u16string>& directories) {
    GSpoolFiles files(spoolkind::kSheet);
    WORD status = 0;
    if (files.chooseDirectory(directories, status))
        files.reclaimLeftovers();
}

WORD GSpoolFiles::claimJob(DWORD handle) {
    fJobLock.reset();
    // Two processes count their devices alike: the process tells their
    // names apart. The drawn number makes the name one no other user can
    // take first: each try draws anew.
    const std::u16string job = hex(handle) + u"-" + hex(RWCurrentProcessId()) + u"-";
    for (DWORD attempt = 0; attempt < kNameTries; ++attempt) {
        std::uint64_t drawn = 0;
        if (!RWUnforeseeableNumber(drawn))
            return GPageSpool::kNoFreeName;
        const std::u16string stem = job + hex(drawn);
        RWLockClaim claim = RWLockClaim::kFailed;
        std::unique_ptr<RWFileLock> lock = RWCurrentFileSystem().claimLock(pathOf(stem + fLockExtension).c_str(), claim);
        if (claim == RWLockClaim::kHeld)
            continue;
        if (!lock)
            return failureStatus();
        std::unique_ptr<RWHeldDirectory> folder;
        const Claim folderClaim = claimFolder(pathOf(stem + fFolderExtension), folder);
        if (folderClaim == Claim::kInUse)
            continue;
        if (folderClaim == Claim::kFailed)
            return failureStatus();
        fJobFolder = stem + fFolderExtension;
        fJobLock = std::make_shared<GJobHold>(std::move(lock), std::move(folder));
        removeGonePages();
        return 0;
    }
    return GPageSpool::kNoFreeName;
}

// Whatever stands in a folder just claimed was left by a job that held it
// before and is gone (its lock file left, or removed without its folder).
// A job counts its pages from 0 or 1 and keeps them all until its end: a
// job killed on the way leaves every page up to the one it was writing.
void GSpoolFiles::removeGonePages() const {
    RWFileSystem& files = RWCurrentFileSystem();
    // A name whose file cannot be removed ends the search: the page's
    // claim meets it again.
    const auto removeAt = [&](const std::u16string& stem) {
        bool removed = false;
        for (const std::u16string* extension : {&fPageExtension, &fFontExtension}) {
            const std::string path = pagePathOf(stem + *extension);
            removed = (files.exists(path.c_str()) && files.removeUnheld(path.c_str())) || removed;
        }
        return removed;
    };
    for (DWORD count = 0; count < std::numeric_limits<DWORD>::max(); ++count) {
        const std::u16string page = hex(count);
        const bool found = removeAt(page);
        for (DWORD retry = 1; retry < kNameTries && removeAt(page + u"-" + hex(retry)); ++retry) {
        }
        if (!found && count > 0)
            return;
    }
}

WORD GSpoolFiles::claimPage(DWORD count, std::string& pagePath, std::string& fontPath) const {
    RWFileSystem& files = RWCurrentFileSystem();
    const std::u16string page = hex(count);
    for (DWORD retry = 0; retry < kNameTries; ++retry) {
        const std::u16string stem = retry ? page + u"-" + hex(retry) : page;
        pagePath = pagePathOf(stem + fPageExtension);
        const Claim pageClaim = claimReclaiming(pagePath);
        if (pageClaim == Claim::kFailed)
            return failureStatus();
        if (pageClaim == Claim::kInUse)
            continue;
        fontPath = pagePathOf(stem + fFontExtension);
        const Claim fontClaim = claimReclaiming(fontPath);
        if (fontClaim == Claim::kTaken)
            return 0;
        files.remove(pagePath.c_str());
        if (fontClaim == Claim::kFailed)
            return failureStatus();
    }
    return GPageSpool::kNoFreeName;
}

// A refusal is the user's lack of a right, never a full disk.
WORD GSpoolFiles::failureStatus() {
    switch (RWCurrentFileSystem().lastOpenFailure()) {
    case RWOpenFailure::kNoDescriptors: return GPageSpool::kNoDescriptors;
    case RWOpenFailure::kRefused: return GPageSpool::kDirectoryRefused;
    case RWOpenFailure::kOther: break;
    }
    return GPageSpool::kSpoolFailed;
}
