// Seeded mutation of everything a module hands the driver: descriptions
// without terminators, device arrays with wrong counts and codes and
// missing names, private data of any length, job answers. The driver must
// answer a status and keep its lists well formed, under the sanitizers.
#include "tests/framework/device/extension_fixture.h"

#include "framework/settings/value_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"

#include <cstring>
#include <random>
#include <set>

namespace {

// The last check of the test needs certain statuses to turn up among these rounds, so a smaller
// number can make it fail.
constexpr int kRounds = 60;

// One generator, seeded with the round's number, supplies every choice, so a failing seed can be
// run again. Adding, removing or moving a draw changes all later ones of that seed.
class Mutator {
public:
    explicit Mutator(unsigned seed) : fRandom(seed) {}

    // Gives 0 to n - 1, both included, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(fRandom); }
    bool chance(int percent) { return below(100) < percent; }
    /// Mostly small codes, sometimes any 16-bit value.
    WORD code() { return static_cast<WORD>(chance(80) ? below(40) : below(65536)); }

    // About one byte in fifty is zero and the rest are 'A' to 'C', so text fields often have no
    // terminator: 40 bytes in a row lack a zero in roughly 45 of 100 cases. The flags are set last
    // because the loop overwrites them too.
    void fill(ExtensionDescription& description) {
        auto* bytes = reinterpret_cast<BYTE*>(&description);
        for (size_t i = 0; i < sizeof description; ++i)
            bytes[i] = static_cast<BYTE>(chance(2) ? 0 : 'A' + below(3));
        description.flags = static_cast<DWORD>(below(16));
    }

    DeviceArray inputs() {
        DeviceArray array;
        // The number of devices, 0 to 3, is drawn once in the initialiser; a draw in the condition
        // would be repeated at each pass.
        for (int device = below(4); device > 0; --device) {
            array.device(chance(85) ? "Deck" : nullptr);
            for (int tray = below(5); tray > 0; --tray)
                array.tray(chance(85) ? "Tray" : nullptr, code(), code());
        }
        return array;
    }

    DeviceArray outputs() {
        DeviceArray array;
        for (int device = below(4); device > 0; --device) {
            array.device(chance(85) ? "Sorter" : nullptr);
            for (int bin = below(5); bin > 0; --bin)
                array.bin(chance(85) ? "Bin" : nullptr, code(), chance(85) ? "BIN" : nullptr);
        }
        return array;
    }

    /// A count that is now and then wrong, and a part count raised past the
    /// parts there are.
    WORD count(const DeviceArray& array, std::vector<BYTE>& bytes) {
        // Only the first record's part count is changed, and only if the bytes hold a whole
        // record; an empty array has none. It is copied out and back with memcpy because a byte
        // buffer promises no alignment for the record.
        if (chance(20) && bytes.size() >= sizeof(ExtensionDeviceRecord)) {
            ExtensionDeviceRecord record;
            std::memcpy(&record, bytes.data(), sizeof record);
            record.partCount = static_cast<WORD>(below(64));
            std::memcpy(bytes.data(), &record, sizeof record);
        }
        return chance(80) ? array.count() : static_cast<WORD>(below(64));
    }

private:
    std::mt19937 fRandom;
};

}  // namespace

// Each round rewrites one module's script, installs the module, checks the lists and runs a job.
// The script() here hides the inherited one that looks a script up by module, so that one is
// called with its class name.
class ExtensionMutation : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        storeDeviceMaps();
        fData.assign(64, 'd');
    }

    void script(Mutator& m, ExtensionScript& s) {
        // The script lives on in its module between rounds; without the reset, old answers and
        // counters would leak into this one.
        s = ExtensionScript();
        m.fill(s.description);
        // Comes after fill(), which would overwrite the name. In the other half of the rounds the
        // random bytes stay as the job module's name.
        if (m.chance(50))
            std::strcpy(s.description.jobModule, m.chance(50) ? kModuleA : kModuleB);
        s.hasInputDevices = m.chance(70);
        fInputs = m.inputs();
        s.inputArray = fInputs.bytes();
        // Takes the bytes by reference and may alter them, so they must already be in the script.
        s.inputCount = m.count(fInputs, s.inputArray);
        s.inputStatus = static_cast<WORD>(m.chance(80) ? 0 : m.below(20));
        s.hasOutputDevices = m.chance(70);
        fOutputs = m.outputs();
        s.outputArray = fOutputs.bytes();
        s.outputCount = m.count(fOutputs, s.outputArray);
        s.hasPrivateData = m.chance(60);
        s.privateData = fData;
        // From 0 to 63 and thus within the 64 bytes of fData, whatever length is announced.
        s.privateDataLength = m.below(64);
        // Any combination of the thirteen lowest bits, among them all eight request codes listed
        // below.
        s.requestFlags = static_cast<DWORD>(m.below(8192));
        for (const DWORD request : {32u, 64u, 128u, 256u, 512u, 1024u, 2048u, 4096u}) {
            if (m.chance(60))
                s.answers[request] = std::string(static_cast<size_t>(m.below(40)), 'x');
        }
        s.valueTypes = {static_cast<DWORD>(m.below(300)), 10, 245, 260};
        // The key may fill its field without a terminator, so the length is bounded by the field's
        // size.
        s.settingsKey = std::string(s.description.key, strnlen(s.description.key, sizeof s.description.key));
        s.settingsBufferSize = static_cast<DWORD>(m.below(80));
    }

    // The rule for both lists: at most four entries, no index twice, and indices 0 to 3. The one
    // exception is index 100, allowed only for an entry that stands alone.
    void checkLists() {
        for (const DWORD id : {987u, 997u}) {
            const auto found = entries(id, id == 987 ? 989 : 998);
            EXPECT_LE(found.size(), 4u) << id;
            std::set<SHORT> indices;
            for (const auto& [index, text] : found) {
                EXPECT_TRUE((index >= 0 && index < 4) || (index == 100 && found.size() == 1)) << id << ": " << index;
                EXPECT_TRUE(indices.insert(index).second) << id << ": index " << index << " twice";
            }
        }
    }

    void runJob(Mutator& m) {
        GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
        manager().documentStart(&start);
        for (int page = m.below(3); page > 0; --page) {
            for (const int second : {0, 1}) {
                // The answer is the command itself or a composite that has taken it over, so only
                // the answer is passed on for deletion.
                MPersistent* answer = manager().pageStart(new GPageStart(0), second);
                deleteIfUnheld(answer);
                answer = manager().pageEnd(new GPageEnd(0), second);
                deleteIfUnheld(answer);
            }
        }
        GDocumentEnd end(u"job", u"LPT1:", 0);
        manager().documentEnd(&end);
    }

    std::string fData;
    DeviceArray fInputs;
    DeviceArray fOutputs;
};

TEST_F(ExtensionMutation, WhatModulesHandOverNeverHarmsTheDriver) {
    const std::set<WORD> installAnswers = {0, 1, 7, 8, 9, 13, 14, 15};
    std::set<WORD> answers;
    for (unsigned seed = 1; seed <= kRounds; ++seed) {
        SCOPED_TRACE(seed);
        Mutator m(seed);
        const char* module = m.chance(50) ? kModuleA : kModuleB;
        script(m, ExtensionTest::script(module));
        const WORD installed = fPrinter.changeExtension(module, 0);
        // Any status below 20 is accepted, since the scripts themselves answer statuses from 0 to
        // 19.
        EXPECT_TRUE(installAnswers.count(installed) || installed < 20) << installed;
        answers.insert(installed);
        checkLists();
        runJob(m);
        // Left out in about one round in ten, so later rounds also install over what earlier ones
        // left behind.
        if (m.chance(90)) {
            fPrinter.changeExtension(module, 1);
            checkLists();
        }
    }
    // Guards the test itself: if every round stopped at an early step, the checks above would pass
    // without proving much.
    EXPECT_TRUE(answers.count(0) && answers.count(14) && answers.count(15)) << "the rounds reach every step";
}
