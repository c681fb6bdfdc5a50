#include "tests/winnt40/agent_fixture.h"

#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/user/ui_automation.h"
#include "tests/platform/installed_printer.h"
#include "winnt40/tlx_provider.h"
#include "winnt40/tlx_request.h"

namespace {

// Wraps bins or trays in a composite with id 0, the form in which addPart takes them below.
GAttributeComposite* partOf(std::initializer_list<GAttribute*> children) {
    auto* part = new GAttributeComposite(0);
    for (GAttribute* child : children)
        part->add(child);
    return part;
}

GAttributeComposite* devicePool() {
    auto* pool = new GAttributeComposite(setting::paperHandlingPool);
    auto* standard = new GPaperHandlingDevice("Standard Bin", GPaperHandlingDevice::kOutputDevice, 0, 1, 0, 0, 0);
    standard->addPart(1, partOf({new GBin("Top", 1, 0)}));
    auto* mailbox = new GPaperHandlingDevice("Mailbox", GPaperHandlingDevice::kOutputDevice, 1, 0, 2, 0, 0);
    mailbox->addPart(1, partOf({new GBin("Box 1", 2, 0), new GBin("Box 2", 3, 0)}));
    auto* feeder = new GPaperHandlingDevice("HCI", GPaperHandlingDevice::kInputDevice, 1, 0, 1, 1, 0);
    // Parts 3 and 5 hold a tray with the same name and id 20, so the sheet count, 1000 against
    // 3000, is what differs between them.
    feeder->addPart(3, partOf({new GTray("Feeder", 20, 0, 0, 1000, 0, nullptr, 0)}));
    feeder->addPart(5, partOf({new GTray("Feeder", 20, 0, 0, 3000, 0, nullptr, 0)}));
    auto* tray3 = new GPaperHandlingDevice("Tray 3", GPaperHandlingDevice::kInputDevice, 1, 0, 3, 0, 0);
    // The same pattern with tray id 4: a reported capacity of 500 sheets fits part 1, and 2000
    // fits part 2.
    tray3->addPart(1, partOf({new GTray("Tray 3", 4, 0, 0, 500, 0, nullptr, 0)}));
    tray3->addPart(2, partOf({new GTray("Tray 3", 4, 0, 0, 2000, 0, nullptr, 0)}));
    for (GAttribute* device : std::initializer_list<GAttribute*>{standard, mailbox, feeder, tray3})
        pool->add(device);
    return pool;
}

}  // namespace

std::unique_ptr<MPersistent> agentSettingsTree() {
    auto root = std::make_unique<GAttributeComposite>(353);
    auto* group = new GAttributeComposite(setting::paperHandlingGroup);
    group->add(new GStringAttribute("", 229));
    auto* models = new GAttributeComposite(setting::supportedModelList);
    models->add(new GStringAttribute("PD Laser 9000", 0));
    models->add(new GStringAttribute("PD Laser 9100", 0));
    group->add(models);
    group->add(new GValueAttribute(0, 313));
    group->add(new GValueAttribute(0, 201));
    group->add(new GRangeAttribute(0, 512, 1, 0, 202));
    group->add(new GValueAttribute(1, 204));
    // This setting and the next two start at 9, so a run that writes 0 or 1 to them shows up as a
    // change.
    group->add(new GValueAttribute(9, 231));
    group->add(new GValueAttribute(9, 441));
    group->add(new GValueAttribute(9, 226));
    group->add(new GAttributeComposite(setting::reportedMediaNames));
    group->add(new GValueAttribute(1, 980));
    group->add(new GValueAttribute(1, 1011));
    group->add(devicePool());
    root->add(group);
    // The first two numbers are the bounds and the last is the id: 232 runs from 1 to 3. These
    // ranges sit beside the group, directly under the root.
    root->add(new GRangeAttribute(1, 3, 1, 1, 232));
    root->add(new GRangeAttribute(1, 5, 1, 1, 233));
    root->add(new GRangeAttribute(1, 3, 1, 1, 234));
    root->add(new GRangeAttribute(1, 3, 1, 1, 236));
    root->add(new GRangeAttribute(1, 3, 1, 1, 700));
    return root;
}

void AgentFixture::SetUp() {
    resetUserState();
    // A failed install ends SetUp here, leaving the tree and provider null; the test body is then
    // skipped but TearDown still runs.
    ASSERT_TRUE(installPrinter());
    fTree = agentSettingsTree();
    fProvider = std::make_unique<GTLXProvider>();
}

void AgentFixture::TearDown() {
    stopRegistryAgent();
    resetUserState();
}

WORD AgentFixture::runWith(const std::string& answers, AgentBehaviour behaviour, int checkModel) {
    // The agent must be answering before the request runs, since the request gets its answers from
    // it.
    startRegistryAgent(kPrinter, parseAgentAnswers(answers), behaviour);
    std::unique_ptr<GProviderRequest> request(
        fProvider->createObject(nullptr, GTLXProvider::kRegisteredName, GTLXProvider::kAgentMask, kPrinter));
    return request->run(fTree.get(), checkModel);
}

SHORT AgentFixture::valueOf(DWORD id) const {
    // A missing id gives null, which fails both casts and ends in the recorded failure and -1.
    // That failure is not fatal, so the calling test goes on.
    const MPersistent* setting = fTree->findById(id);
    if (const auto* value = dynamic_cast<const GValueAttribute*>(setting))
        return value->value();
    if (const auto* range = dynamic_cast<const GRangeAttribute*>(setting))
        return range->value();
    ADD_FAILURE() << "no value setting " << id;
    return -1;
}

std::optional<std::pair<DWORD, std::vector<BYTE>>> AgentFixture::printerData(const std::u16string& name) const {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(kPrinter, &printer, nullptr))
        return std::nullopt;
    DWORD type = 0;
    DWORD needed = 0;
    std::vector<BYTE> bytes(256);
    const DWORD status = GetPrinterDataW(printer, name.c_str(), &type, bytes.data(), 256, &needed);
    // The handle is closed before the status is looked at, so the failing path releases it too. A
    // value longer than 256 bytes makes the read fail and comes back as nullopt.
    ClosePrinter(printer);
    if (status != 0)
        return std::nullopt;
    bytes.resize(needed);
    return std::pair{type, bytes};
}
