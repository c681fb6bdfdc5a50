/*
 * Runs requests for printer data against the fixture's registry agent and checks what they leave
 * in the printer's registry data and in the settings tree. Answers are given to runWith as text,
 * one name, type and value per line, and settings are read back by id. Status 0 goes with an
 * accepted model, 1 and 8 with failed runs, and 602 with a request that was not delivered. The
 * tree in fTree keeps its values between runs, so several loops replace it each round. Tray
 * matching, device memory and the provider are also tested directly.
 */
#include "winnt40/tlx_request.h"

#include "framework/core/framework_classes.h"
#include "framework/core/iterator.h"
#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "platform/win32/registry.h"
#include "tests/support/class_registration.h"
#include "tests/winnt40/agent_fixture.h"
#include "winnt40/pml_descriptor.h"
#include "winnt40/tlx_provider.h"
#include "winnt40/winnt40_classes.h"

#include <random>

namespace {

const auto* const gClasses = registerClassesForTheProgram(
    {{&registerFrameworkClasses, &unregisterFrameworkClasses}, {&registerWinnt40Classes, &unregisterWinnt40Classes}});

// The trailing newline lets further answer lines be appended directly.
const std::string kModel = "MODEL_NAME sz PD Laser 9000\n";

// Low byte first and without a terminator, so a single space becomes the two bytes 20 00.
std::vector<BYTE> wideBytes(std::u16string_view text) {
    std::vector<BYTE> bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

std::vector<BYTE> dwordBytes(DWORD value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// Throws when no device has the name, so a failed lookup ends the test and says which one was
// wanted. The reference points into the tree and must not be used after that tree is replaced.
GPaperHandlingDevice& deviceNamed(MPersistent& tree, const std::string& name) {
    const auto devices = tree.findById(setting::paperHandlingPool)->createIterator();
    while (devices->advance()) {
        auto* device = dynamic_cast<GPaperHandlingDevice*>(devices->current());
        if (device && device->name().str() == name)
            return *device;
    }
    throw std::runtime_error("no device " + name);
}

// Includes inactive output devices, in pool order and then bin order. The unchecked cast requires
// that an output device holds nothing but bins.
std::vector<std::string> binNames(MPersistent& tree) {
    std::vector<std::string> names;
    const auto devices = tree.findById(setting::paperHandlingPool)->createIterator();
    while (devices->advance()) {
        const auto* device = dynamic_cast<GPaperHandlingDevice*>(devices->current());
        if (!device || device->deviceType() != GPaperHandlingDevice::kOutputDevice)
            continue;
        const auto bins = device->createIterator();
        while (bins->advance())
            names.push_back(static_cast<GBin*>(bins->current())->name().str());
    }
    return names;
}

using AgentRequest = AgentFixture;

TEST_F(AgentRequest, RequestPassLeavesNamesAndPlaceholdersAndSendsBothMessages) {
    // The agent leaves the placeholders unanswered, so the checks below see what the request
    // itself wrote: a space for strings, 6400 for DWORDs and zero bytes for binary values.
    EXPECT_EQ(runWith("", AgentBehaviour::placeholders), 1) << "the model was not answered";
    EXPECT_EQ(printerData(u"RegistryAgentName"), std::pair(REG_SZ, wideBytes(u"DOZAZ")));
    EXPECT_EQ(printerData(u"ZqrdbUpdateRequest"), std::pair(REG_DWORD, dwordBytes(1)));
    for (const char16_t* index : {u"1", u"2", u"3"}) {
        const std::u16string n = index;
        EXPECT_EQ(printerData(u"prtOutputName" + n), std::pair(REG_SZ, wideBytes(u" ")));
        EXPECT_EQ(printerData(u"prtInputModel" + n), std::pair(REG_SZ, wideBytes(u" ")));
        EXPECT_EQ(printerData(u"prtInputMaxCapacity" + n), std::pair(REG_DWORD, dwordBytes(6400)));
        EXPECT_EQ(printerData(u"PHD" + n + u"-MODEL"), std::pair(REG_SZ, wideBytes(u" ")));
        EXPECT_EQ(printerData(u"PHD" + n + u"-DEVICE-MEMORY"), std::pair(REG_BINARY, std::vector<BYTE>{}));
        EXPECT_EQ(printerData(u"hrDiskStorageMedia" + n), std::pair(REG_DWORD, dwordBytes(6400)));
        EXPECT_EQ(printerData(u"MEDIA" + n + u"-NAME"), std::pair(REG_SZ, wideBytes(u" ")));
    }
    EXPECT_EQ(agentMessages(), (std::vector<LPARAM>{6, 1}));
    // This setting ends at 1 after a failed pass, at 2 after an accepted one, and stays 0 when
    // nothing was delivered.
    EXPECT_EQ(valueOf(setting::autoConfigurationStatus), 1);
}

TEST_F(AgentRequest, NewRequestResetsTheUpdateFlag) {
    ASSERT_EQ(runWith(kModel), 0);
    // Constructing the request is enough to write the flag as 0; run is not called. The model name
    // is still available because the earlier run's data is left in place.
    GTLXRequest again(fProvider.get(), nullptr, kPrinter, GTLXProvider::kRegisteredName);
    EXPECT_EQ(printerData(u"ZqrdbUpdateRequest"), std::pair(REG_DWORD, dwordBytes(0)));
    EXPECT_EQ(again.modelName(), "PD Laser 9000");
    EXPECT_TRUE(again.isValid());
}

struct AnswerCase {
    const char* answers;
    DWORD id;
    SHORT expected;
};

class AgentAnswers : public AgentFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AgentAnswers, SetTheirSetting) {
    EXPECT_EQ(runWith(kModel + GetParam().answers), 0);
    EXPECT_EQ(valueOf(GetParam().id), GetParam().expected);
    EXPECT_EQ(valueOf(setting::autoConfigurationStatus), 2);
}

// Memory is answered in bytes and stored in units of 1024: 65536 becomes 64, while 0xFFFFFFFF
// would be 4194303 and is held at 32767, the largest SHORT. The held-job answer 7 leaves 9, as a
// wrongly typed answer does. Only storage media answered as 3 are counted, so 3, 4, 3 gives 2. The
// rows without answers show the 0 that their partner rows turn into 1.
INSTANTIATE_TEST_SUITE_P(Table, AgentAnswers, ::testing::Values(
    AnswerCase{"hrMemorySize dword 65536", 201, 64},
    AnswerCase{"hrMemorySize dword 0xFFFFFFFF", 201, 32767},
    AnswerCase{"HOST-APPLICATION-AVAILABLE-MEMORY dword 10485760", 202, 512},
    AnswerCase{"HOST-APPLICATION-AVAILABLE-MEMORY dword 4194400", 202, 400},
    AnswerCase{"RPLC_MODE dword 3", 231, 1},
    AnswerCase{"RPLC_MODE dword 6", 231, 0},
    AnswerCase{"HELD-JOB-ENABLE dword 1", 441, 0},
    AnswerCase{"HELD-JOB-ENABLE dword 2", 441, 1},
    AnswerCase{"HELD-JOB-ENABLE dword 7", 441, 9},
    AnswerCase{"hrDiskStorageMedia1 dword 3\nhrDiskStorageMedia2 dword 4\nhrDiskStorageMedia3 dword 3", 226, 2},
    AnswerCase{"prtMediaPathType2 dword 0", 204, 1},
    AnswerCase{"", 204, 0},
    AnswerCase{"prtInputMaxCapacity1 dword 250", 980, 1},
    AnswerCase{"", 980, 0},
    AnswerCase{"NOT-READY-SOURCE-SCANNER sz ready", 1011, 1},
    AnswerCase{"", 1011, 0}));

TEST_F(AgentRequest, MediaListIsRebuiltFromAnsweredIndexes) {
    // This entry must not survive the run, which shows that the list is cleared and not just
    // extended. Index 2 is not answered and leaves no gap between the two names.
    fTree->findById(setting::reportedMediaNames)->add(new GStringAttribute("Old", 0));
    ASSERT_EQ(runWith(kModel + "MEDIA1-NAME sz Plain\nMEDIA3-NAME sz Bond\n"), 0);
    std::vector<std::string> names;
    const auto media = fTree->findById(setting::reportedMediaNames)->createIterator();
    while (media->advance())
        names.push_back(static_cast<GStringAttribute*>(media->current())->value().str());
    EXPECT_EQ(names, (std::vector<std::string>{"Plain", "Bond"}));
}

TEST_F(AgentRequest, ModelCheck) {
    const struct {
        std::string answers;
        int checkModel;
        WORD status;
        SHORT result;
    } cases[] = {
        {"MODEL_NAME sz pd laser 9100", 1, 0, 2},
        {"MODEL_NAME sz Other Printer", 1, 8, 1},
        {"MODEL_NAME sz Other Printer", 0, 0, 2},
        {"", 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        // A new tree per case keeps the memory size of an accepted case from being seen in a
        // refused one.
        fTree = agentSettingsTree();
        // The same memory answer goes with each case: 2048 becomes 2 when the model is accepted
        // and stays 0 otherwise. Other Printer gives 8 with the check on and 0 with it off.
        EXPECT_EQ(runWith(c.answers + "\nhrMemorySize dword 2048", AgentBehaviour::answer, c.checkModel), c.status);
        EXPECT_EQ(valueOf(setting::autoConfigurationStatus), c.result);
        EXPECT_EQ(valueOf(setting::printerMemorySize), c.status == 0 ? 2 : 0)
            << "children answered only for an accepted model";
    }
    EXPECT_EQ(static_cast<GStringAttribute*>(fTree->findById(setting::reportedModelName))->value().str(), "");
}

TEST_F(AgentRequest, AcceptedModelIsStored) {
    ASSERT_EQ(runWith("MODEL_NAME sz pd LASER 9000"), 0);
    EXPECT_EQ(static_cast<GStringAttribute*>(fTree->findById(setting::reportedModelName))->value().str(),
              "pd LASER 9000");
}

TEST_F(AgentRequest, UndeliveredRequestAnswers602AndLeavesSettings) {
    for (const AgentBehaviour behaviour : {AgentBehaviour::refuse, AgentBehaviour::hang}) {
        EXPECT_EQ(runWith(kModel + "hrMemorySize dword 65536", behaviour), 602);
        EXPECT_EQ(printerData(u"ZqrdbUpdateRequest"), std::pair(REG_DWORD, dwordBytes(0)));
        EXPECT_EQ(valueOf(setting::printerMemorySize), 0);
        // Ends this round's agent so that the next behaviour gets its own, and so that no agent
        // window is left for the run after the loop.
        stopRegistryAgent();
    }
    GTLXRequest request(fProvider.get(), nullptr, kPrinter, GTLXProvider::kRegisteredName);
    EXPECT_EQ(request.run(fTree.get(), 1), 602) << "no agent window";
    EXPECT_EQ(printerData(u"ZqrdbUpdateRequest"), std::pair(REG_DWORD, dwordBytes(0)));
    EXPECT_EQ(valueOf(setting::autoConfigurationStatus), 0);
}

TEST_F(AgentRequest, TreeWithoutGroupOrPrinterFails) {
    // With an agent running, the failures below cannot be the 602 of an undelivered request.
    startRegistryAgent(kPrinter, {});
    GAttributeComposite empty(353);
    GTLXRequest request(fProvider.get(), nullptr, kPrinter, GTLXProvider::kRegisteredName);
    EXPECT_EQ(request.run(&empty, 1), 1);
    GTLXRequest unopened(fProvider.get(), nullptr, u"No Such Printer", GTLXProvider::kRegisteredName);
    EXPECT_EQ(unopened.printer(), nullptr);
    EXPECT_EQ(unopened.run(fTree.get(), 1), 1);
    EXPECT_FALSE(unopened.isValid());
}

// ---- paper-handling devices ----

TEST_F(AgentRequest, DeviceAnsweredOnlyAtIndexTwoIsFoundAndItsMemoryPicksThePart) {
    // The model text only has to contain the device name, so Option HCI-3000 activates HCI. The
    // memory 01 03 00 has 3 as its second byte, which decodes to part 5.
    ASSERT_EQ(runWith(kModel + "PHD2-MODEL sz Option HCI-3000\nPHD2-DEVICE-MEMORY binary 01 03 00\n"), 0);
    const GPaperHandlingDevice& feeder = deviceNamed(*fTree, "HCI");
    EXPECT_EQ(feeder.isActive(), 1);
    EXPECT_EQ(feeder.currentPartId(), 5);
    EXPECT_EQ(deviceNamed(*fTree, "Mailbox").isActive(), 0);
}

TEST_F(AgentRequest, DeviceMemoryWithoutItsPartKeepsTheCurrentPart) {
    // In turn: a first byte other than 1, only two bytes, a second byte without a part, and no
    // bytes. The model still activates the device, while part 3 stays current.
    for (const char* memory : {"02 03 00", "01 03", "01 09 00", ""}) {
        SCOPED_TRACE(memory);
        fTree = agentSettingsTree();
        ASSERT_EQ(runWith(kModel + "PHD1-MODEL sz HCI\nPHD1-DEVICE-MEMORY binary " + memory), 0);
        EXPECT_EQ(deviceNamed(*fTree, "HCI").isActive(), 1);
        EXPECT_EQ(deviceNamed(*fTree, "HCI").currentPartId(), 3);
    }
}

TEST_F(AgentRequest, TraysAreIdentifiedByCapacity) {
    // 2000 and 500 each match one of the device's parts and select it. 700 matches neither and a
    // string is not taken as a capacity, so in both cases part 1 stays and the device is inactive.
    const struct {
        const char* answers;
        SHORT part;
        LONG active;
    } cases[] = {
        {"prtInputMaxCapacity5 dword 2000", 2, 1},
        {"prtInputMaxCapacity5 dword 500", 1, 1},
        {"prtInputMaxCapacity5 dword 700", 1, 0},
        {"prtInputMaxCapacity5 sz 2000", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        fTree = agentSettingsTree();
        runWith(kModel + c.answers);
        EXPECT_EQ(deviceNamed(*fTree, "Tray 3").currentPartId(), c.part);
        EXPECT_EQ(deviceNamed(*fTree, "Tray 3").isActive(), c.active);
    }
}

TEST_F(AgentRequest, BinsAreNamedInPoolOrderOfActiveDevices) {
    // Output names are numbered across the active devices: 1 is the first device's bin, 2 and 3
    // are the mailbox's. Index 2 has no answer, so that bin's name becomes empty instead of
    // staying Box 1.
    ASSERT_EQ(runWith(kModel + "PHD1-MODEL sz mailbox\nprtOutputName1 sz Face Down\nprtOutputName3 sz Mail 2\n"), 0);
    EXPECT_EQ(binNames(*fTree), (std::vector<std::string>{"Face Down", "", "Mail 2"}));
    fTree = agentSettingsTree();
    ASSERT_EQ(runWith(kModel + "prtOutputName1 sz Face Down\n"), 0);
    EXPECT_EQ(binNames(*fTree), (std::vector<std::string>{"Face Down", "Box 1", "Box 2"}))
        << "bins of an inactive device keep their names";
}

TEST(TrayMatching, TrayIdsMapToInputIndexes) {
    const struct {
        SHORT trayId;
        int index;
    } ids[] = {{1, 2}, {2, 2}, {3, 3}, {4, 5}, {13, 5}, {5, 4}, {6, 1}, {20, 6}, {21, 7}, {26, 12}};
    for (const auto& id : ids) {
        SCOPED_TRACE(id.trayId);
        GPaperHandlingDevice device("D", GPaperHandlingDevice::kInputDevice, 1, 0, 3, 0, 0);
        auto* part = new GAttributeComposite(0);
        part->add(new GTray("T", id.trayId, 0, 0, 250, 0, nullptr, 0));
        device.addPart(1, part);
        // The capacity must be equal, so 251 fails against 250. An answer at a different index
        // does not count against the tray; the conditional picks 2 for index 1 and 1 otherwise, so
        // it never hits the tray's own index.
        EXPECT_TRUE(matchTraysByCapacity(device, {{id.index, 250}}));
        EXPECT_FALSE(matchTraysByCapacity(device, {{id.index, 251}}));
        EXPECT_TRUE(matchTraysByCapacity(device, {{id.index == 1 ? 2 : 1, 251}}));
    }
    GPaperHandlingDevice unknown("D", GPaperHandlingDevice::kInputDevice, 1, 0, 3, 0, 0);
    auto* part = new GAttributeComposite(0);
    part->add(new GTray("T", 7, 0, 0, 250, 0, nullptr, 0));
    unknown.addPart(1, part);
    // Tray id 7 has no input index and fails even with no answers, unlike a known tray whose index
    // is merely unanswered.
    EXPECT_FALSE(matchTraysByCapacity(unknown, {}));
}

TEST(DeviceMemory, SecondByteNamesThePart) {
    // A key of 0 means no part. It results from a first byte other than 1, from fewer than three
    // bytes, and from an unlisted second byte such as 5.
    const struct {
        std::vector<BYTE> bytes;
        SHORT key;
    } cases[] = {{{1, 1, 0}, 4}, {{1, 2, 0}, 3}, {{1, 3, 0}, 5}, {{1, 4, 0}, 2}, {{1, 5, 0}, 0},
                 {{2, 3, 0}, 0}, {{1, 3}, 0},    {{}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(decodeDeviceMemory(c.bytes), c.key);
}

// ---- bad answers ----

TEST_F(AgentRequest, AnswersOfWrongTypeOrSizeLeaveSettingsAlone) {
    const std::string longName(3000, 'x');
    // The type counts, not only the bytes: binary 03 00 00 00 equals the DWORD 3 byte for byte and
    // is still not counted as a disk. The status becomes 1 although the model was answered.
    EXPECT_EQ(runWith(kModel + "hrMemorySize sz 65536\nRPLC_MODE binary 03 00\nHELD-JOB-ENABLE binary 02\n"
                               "HOST-APPLICATION-AVAILABLE-MEMORY sz 1\nMEDIA1-NAME sz " + longName +
                               "\nMEDIA2-NAME dword 4\nhrDiskStorageMedia1 binary 03 00 00 00\n"),
              1);
    EXPECT_EQ(valueOf(setting::printerMemorySize), 0);
    EXPECT_EQ(valueOf(setting::printerCollation), 9);
    EXPECT_EQ(valueOf(setting::jobRetentionAvailable), 9);
    EXPECT_EQ(valueOf(setting::downloadMemory), 0);
    EXPECT_EQ(valueOf(setting::hardDiskCount), 0);
    EXPECT_EQ(fTree->findById(setting::reportedMediaNames)->entries(), 0u);
}

TEST_F(AgentRequest, HugeRangesAskForBoundedIndexes) {
    delete fTree->removeById(setting::reportedMediaNameRange);
    fTree->add(new GRangeAttribute(-32768, 32767, 1, 0, 700));
    // The range runs from -32768 to 32767, yet index 64 is not asked for, which limits how many
    // values one request writes.
    ASSERT_EQ(runWith(kModel), 0);
    EXPECT_TRUE(printerData(u"MEDIA0-NAME"));
    EXPECT_TRUE(printerData(u"MEDIA63-NAME"));
    EXPECT_FALSE(printerData(u"MEDIA64-NAME"));
}

TEST_F(AgentRequest, SeededMutationsOfTheAnswersNeverBreakTheRequest) {
    const char* names[] = {"MODEL_NAME", "hrMemorySize", "HOST-APPLICATION-AVAILABLE-MEMORY", "RPLC_MODE",
                           "HELD-JOB-ENABLE", "PHD1-MODEL", "PHD2-DEVICE-MEMORY", "prtInputMaxCapacity5",
                           "prtOutputName2", "MEDIA1-NAME", "hrDiskStorageMedia3", "prtMediaPathType2"};
    const char* types[] = {"dword", "sz", "binary"};
    // The fixed seed makes the rounds repeat exactly, so a failing answer text can be reproduced.
    std::mt19937 random(63);
    for (int round = 0; round < 12; ++round) {
        std::string answers = kModel;
        for (const char* name : names) {
            if (random() % 2)
                continue;
            const char* type = types[random() % 3];
            answers += std::string(name) + " " + type + " ";
            const size_t length = random() % 6;
            // Writes up to five tokens: a letter and a digit for strings, two digits for the other
            // types. A dword line then gets its number after them, so stray tokens may stand in
            // front of it.
            for (size_t at = 0; at < length; ++at)
                answers += std::string(type[0] == 's' ? "A" : "0") + std::to_string(random() % 10) + " ";
            if (type[0] == 'd')
                answers += std::to_string(random());
            answers += "\n";
        }
        fTree = agentSettingsTree();
        const WORD status = runWith(answers);
        EXPECT_TRUE(status == 0 || status == 1 || status == 8) << answers;
    }
}

// ---- the provider ----

TEST_F(AgentRequest, ProviderSupportsOnlyTheExactMaskWhileTheAgentRuns) {
    EXPECT_FALSE(fProvider->supports(0x10000)) << "no agent yet";
    startRegistryAgent(kPrinter, {});
    EXPECT_TRUE(fProvider->supports(0x10000));
    EXPECT_TRUE(fProvider->isConnected());
    // This mask and the next both contain the supported bit 0x10000, so a mere bit test would
    // accept them.
    EXPECT_FALSE(fProvider->supports(0x10001));
    EXPECT_FALSE(fProvider->supports(0x30000));
    EXPECT_FALSE(fProvider->supports(0));
}

TEST_F(AgentRequest, RegisterObjectsWritesOnlyAbsentValues) {
    EXPECT_EQ(fProvider->registerObjects(), 0) << "no object key";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\DOZAZ\\ZqrdbObjects", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              0);
    const BYTE old[] = {'o', 'l', 'd'};
    RegSetValueExW(key, u"Kept", 0, REG_BINARY, old, sizeof old);
    // A value already in the registry wins over the descriptor, and a descriptor with an empty
    // value writes nothing.
    fProvider->descriptors().add(new GPMLDescriptor(u"Kept", 1, "new"));
    fProvider->descriptors().add(new GPMLDescriptor(u"Added", 2, "value"));
    fProvider->descriptors().add(new GPMLDescriptor(u"Empty", 3, ""));
    EXPECT_EQ(fProvider->registerObjects(), 1);
    const auto valueOf = [&](const char16_t* name) {
        BYTE bytes[16] = {};
        DWORD type = 0;
        DWORD size = sizeof bytes;
        if (RegQueryValueExW(key, name, nullptr, &type, bytes, &size) != 0)
            return std::string("<absent>");
        return std::string(reinterpret_cast<const char*>(bytes), size);
    };
    EXPECT_EQ(valueOf(u"Kept"), "old");
    EXPECT_EQ(valueOf(u"Added"), "value");
    EXPECT_EQ(valueOf(u"Empty"), "<absent>");
    RegCloseKey(key);
}

}  // namespace
