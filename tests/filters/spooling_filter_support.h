// What the spooling filter tests share: a device with a handle of the
// test's choosing and settings in its printer's configuration, a temporary
// directory the platform services name (through TMP) for the test alone,
// jobs of numbered pages, and a walk over a filter's answers that reads
// the spooled pages back from disk as a later stage would.
#pragma once

#include "filter_test_support.h"
#include "framework/core/iterator.h"
#include "framework/settings/association.h"
#include "framework/settings/selection_string.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "platform/toolsh/file_system.h"
#include "platform/win32/system_random.h"
#include "tests/winnt/test_os_factory.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace spooltest {

using namespace filtertest;

/// Settings by id, for a document or a page.
using Values = std::vector<std::pair<DWORD, SHORT>>;

/// The media type codes of the printer's memory table (906).
constexpr SHORT kHighMemory = 1;
constexpr SHORT kLowMemory = 7;

/// The memory table: the driver makes the copies on media whose entry is
/// "LOW".
inline MAssociationList* memoryTable() {
    auto* table = new MAssociationList(906);
    table->add(new MPersistentAssociation(new GValueAttribute(kHighMemory, 0), new GSelectionString("HIGH", 0, 0), 0));
    table->add(new MPersistentAssociation(new GValueAttribute(kLowMemory, 0), new GSelectionString("LOW", 1, 0), 0));
    return table;
}

inline void addValues(GCommand* command, const Values& values) {
    for (const auto& [id, value] : values)
        command->peekAttributes()->add(new GValueAttribute(value, id));
}

class SpoolDevice : public PlainRenderDevice {
public:
    explicit SpoolDevice(LONG id, const std::vector<MPersistent*>& extra = {}) : PlainRenderDevice(id) {
        auto* configuration = new GConfiguration(198);
        for (MPersistent* item : extra)
            configuration->add(item);
        auto* root = new MPersistentComposite(353);
        root->add(new GPrinter("printer", nullptr, configuration, 76));
        setSettingsRoot(root);
    }
};

/// The first number the system's generator draws while a `SpoolDirectory`
/// pins it; each draw after answers the next.
inline constexpr std::uint64_t kFirstDrawn = 0x9e3779b97f4a7c15;

/// The stem of a job this process spools for the device `handle`: the
/// handle, the process and the number drawn, the `draw`th since the
/// generator was pinned, in hexadecimal ("2a-4d2-9e3779b97f4a7c15").
inline std::string jobStem(unsigned handle, unsigned draw = 0) {
    char stem[48];
    std::snprintf(stem, sizeof stem, "%x-%x-%llx", handle, static_cast<unsigned>(::getpid()),
                  static_cast<unsigned long long>(kFirstDrawn + draw));
    return stem;
}

/// The stem of a page of that job in its folder of the `folder`
/// extension: the page count, then a retry number
/// ("2a-4d2-9e3779b97f4a7c15.rdr/1").
inline std::string spoolStem(const char* folder, unsigned handle, unsigned count, unsigned retry = 0,
                             unsigned draw = 0) {
    char page[24];
    std::snprintf(page, sizeof page, retry ? "/%x-%x" : "/%x", count, retry);
    return jobStem(handle, draw) + folder + page;
}

/// A fresh directory named by TMP for the test; removed with what is left.
/// While it lives the generator is pinned, so the test knows the names its
/// jobs take.
class SpoolDirectory {
public:
    SpoolDirectory() {
        TestOSFactory::make();
        pinGeneratedRandom(kFirstDrawn);
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "pdspool-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no spool directory";
            return;
        }
        fPath = pattern;
        point(fPath.string());
    }
    ~SpoolDirectory() {
        unpinGeneratedRandom();
        ::unsetenv("TMP");
        std::error_code error;
        std::filesystem::remove_all(fPath, error);
    }
    SpoolDirectory(const SpoolDirectory&) = delete;
    SpoolDirectory& operator=(const SpoolDirectory&) = delete;

    static void point(const std::string& directory) { ::setenv("TMP", directory.c_str(), 1); }
    const std::filesystem::path& path() const { return fPath; }
    /// What the directory holds, with what its folders hold ("a.rdr",
    /// "a.rdr/1.rpg"), sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fPath, error))
            names.push_back(entry.path().lexically_relative(fPath).string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path fPath;
};

/// The host's files, installed while the object lives, each call handed
/// on: a test overrides what it changes or counts.
class ForwardingFiles : public RWFileSystem {
public:
    ForwardingFiles() : fFiles(RWCurrentFileSystem()) { RWInstallFileSystem(this); }
    ~ForwardingFiles() override { RWInstallFileSystem(nullptr); }
    ForwardingFiles(const ForwardingFiles&) = delete;
    ForwardingFiles& operator=(const ForwardingFiles&) = delete;

    std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) override { return fFiles.open(path, mode); }
    std::unique_ptr<RWFileHandle> openOwn(const char* path, RWOwnOpen how) override {
        return fFiles.openOwn(path, how);
    }
    bool exists(const char* path) override { return fFiles.exists(path); }
    bool remove(const char* path) override { return fFiles.remove(path); }
    bool rename(const char* from, const char* to) override { return fFiles.rename(from, to); }
    std::unique_ptr<RWFileLock> claimLock(const char* path, RWLockClaim& claim) override {
        return fFiles.claimLock(path, claim);
    }
    bool isOwnFile(const char* path) override { return fFiles.isOwnFile(path); }
    bool removeUnheld(const char* path) override { return fFiles.removeUnheld(path); }
    std::unique_ptr<RWHeldDirectory> holdDirectory(const char* path, RWDirectoryHold how) override {
        return fFiles.holdDirectory(path, how);
    }
    bool isOwnDirectory(const char* path) override { return fFiles.isOwnDirectory(path); }
    RWOpenFailure lastOpenFailure() const override { return fFiles.lastOpenFailure(); }
    std::vector<std::string> names(const char* directory, const NameFilter& keeps, std::size_t most) override {
        return fFiles.names(directory, keeps, most);
    }
    RWDirectoryState directoryState(const char* directory) override { return fFiles.directoryState(directory); }

private:
    RWFileSystem& fFiles;  // borrowed: the one installed before
};

inline GDocumentStart* documentStart(GRenderDevice& device, const Values& values, const char* mediaType = "Plain") {
    auto* start = new GDocumentStart(u"doc", u"FILE:", &device, documentState(mediaOf(kLetter, 0, 0, mediaType)), 0);
    addValues(start, values);
    return start;
}

/// Page `mark`: its start (with `values`), a null command numbered `mark`
/// (which the spool records), its end.
inline std::vector<GCommand*> page(SHORT mark, const Values& values = {}, const char* mediaType = "Plain") {
    GPageStart* start = pageStart(mediaOf(kLetter, 0, 0, mediaType));
    addValues(start, values);
    return {start, new GNullCommand(static_cast<DWORD>(mark)), new GPageEnd(0)};
}

/// Feeds every command through `stage` and keeps every answer.
inline std::vector<GCountedRef> feed(GPeripheral& stage, const std::vector<GCommand*>& commands) {
    std::vector<GCountedRef> answers;
    for (GCommand* command : commands) {
        const GCountedRef entered(command);
        answers.emplace_back(stage.processOrKeep(command));
    }
    return answers;
}

/// Calls `visit` with every command that is no composite, in the order the
/// later stages meet them: a composite's children and theirs, a page on
/// disk read back while walking (its commands live only for the visit).
template <typename Visit>
void forEachLeaf(const GCommand* command, Visit&& visit) {
    if (command->asComposite()) {
        auto children = const_cast<GCommand*>(command)->createIterator();
        while (children->advance())
            forEachLeaf(static_cast<const GCommand*>(children->current()), visit);
        return;
    }
    visit(command);
}

/// The same over every answer of a feed, in order.
template <typename Visit>
void forEachLeaf(const std::vector<GCountedRef>& answers, Visit&& visit) {
    for (const GCountedRef& answer : answers)
        forEachLeaf(static_cast<const GCommand*>(answer.get()), visit);
}

/// What later stages see, read as a line: "S" and "E" for the document's
/// start and end, "A" a job abort, "!n" an error with code n, "pN" a page
/// holding mark N, "blank" a page without marks. Pages on disk are read
/// back while walking, as the chain reads them.
class Replay {
public:
    void walk(const GCommand* command) {
        forEachLeaf(command, [this](const GCommand* leaf) { take(leaf); });
    }
    std::string line() const { return fLine.empty() ? fLine : fLine.substr(0, fLine.size() - 1); }

private:
    void take(const GCommand* command) {
        switch (command->isA()) {
        case GDocumentStart::kClassNumber: fLine += "S "; break;
        case GDocumentEnd::kClassNumber: fLine += "E "; break;
        case GManualDuplexFirstHalf::kClassNumber: fLine += "H "; break;
        case GJobAbort::kClassNumber: fLine += "A "; break;
        case GErrorCommand::kClassNumber:
            fLine += "!" + std::to_string(static_cast<const GErrorCommand*>(command)->errorCode()) + " ";
            break;
        case GPageStart::kClassNumber: fMark = 0; break;
        case GNullCommand::kClassNumber:
            if (command->objectId() != 0)
                fMark = command->objectId();
            break;
        case GPageEnd::kClassNumber: fLine += fMark ? "p" + std::to_string(fMark) + " " : "blank "; break;
        default: break;
        }
    }

    std::string fLine;
    DWORD fMark = 0;
};

inline std::string replayOf(const std::vector<GCountedRef>& answers) {
    Replay replay;
    for (const GCountedRef& answer : answers)
        replay.walk(static_cast<const GCommand*>(answer.get()));
    return replay.line();
}

/// A job: the document start, `pages` pages numbered from 1 (each with
/// `values`), the document end.
inline std::vector<GCommand*> job(GDocumentStart* start, int pages, const Values& values = {}) {
    std::vector<GCommand*> commands{start};
    for (int mark = 1; mark <= pages; ++mark) {
        for (GCommand* command : page(static_cast<SHORT>(mark), values))
            commands.push_back(command);
    }
    commands.push_back(new GDocumentEnd(0));
    return commands;
}

}  // namespace spooltest
