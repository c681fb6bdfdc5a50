// The model printer's paper-handling devices as the printer-registry agent
// finds them: each by its identification method, the mailbox's part read
// from the device memory it reports.
#include "framework/core/iterator.h"
#include "framework/device/paper_handling_device.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "model/printer_model.h"
#include "tests/winnt40/agent_fixture.h"
#include "winnt40/tlx_provider.h"

#include <string>

namespace {

// One spelling serves as the name looked up in the pool and as the model text fed to the agent, so
// both sides change together.
constexpr const char* kMailbox = "PD4420A 5-BIN MAILBOX WITH STAPLER";

// Works on a settings tree built from the printer model. The agent's run activates devices in that
// tree, and the tests then read them back from its pool.
class ModelDevices : public AgentFixture {
protected:
    void SetUp() override {
        AgentFixture::SetUp();
        fTree.reset(buildSettingsRoot());
    }

    // Walks the pool in order and returns the first device with exactly this name; entries of
    // another class give null from the cast and are passed over. A missing name records a failure
    // without stopping the test and returns null.
    GPaperHandlingDevice* device(const std::string& name) const {
        const auto devices = fTree->findById(setting::paperHandlingPool)->createIterator();
        while (devices->advance()) {
            auto* device = dynamic_cast<GPaperHandlingDevice*>(devices->current());
            if (device && device->name() == RWCString(name))
                return device;
        }
        ADD_FAILURE() << "no device " << name;
        return nullptr;
    }
    /// A model name the driver supports, as the printer reports it.
    std::string modelAnswer() const {
        // The first supported model stands for the printer. An empty list or a first entry that is
        // no string gives empty text, so the agent then gets no model line.
        const auto models = fTree->findById(setting::supportedModelList)->createIterator();
        if (!models->advance())
            return {};
        const auto* name = dynamic_cast<const GStringAttribute*>(models->current());
        return name ? "MODEL_NAME sz " + std::string(name->value().data(), name->value().length()) + "\n" : "";
    }
};

TEST_F(ModelDevices, EachOptionalDeviceSaysHowItIsRecognisedAndWhetherItsMemoryChoosesItsPart) {
    // Tray 3 has method 3 and is found in the next test by prtInputMaxCapacity3; the method 1
    // devices tried there are found by a PHDn-MODEL text.
    const struct {
        const char* name;
        LONG method;
        LONG partFromMemory;
    } cases[] = {
        {"Tray 3", 3, 0},
        {"Output Accessory", 1, 0},
        {kMailbox, 1, 1},
        {"PD4423A BOOKLET MAKER", 1, 0},
        {"2500SHEET OUTPUT TRAY", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GPaperHandlingDevice* optional = device(c.name);
        ASSERT_NE(optional, nullptr);
        EXPECT_EQ(optional->isOptional(), 1);
        EXPECT_EQ(optional->autoConfigMode(), c.method);
        EXPECT_EQ(optional->autoConfigSelectsPart(), c.partFromMemory);
    }
}

TEST_F(ModelDevices, TheAgentsAnswersFitTheDevicesTheirMethodsFind) {
    // A capacity of 500 finds Tray 3 and 250 does not, so the value counts and not just its
    // presence. The mailbox is found under PHD1 as well as PHD2.
    const struct {
        const char* what;
        std::string answers;
        bool tray;
        bool outputAccessory;
        bool mailbox;
    } cases[] = {
        {"nothing reported", "", false, false, false},
        {"the tray's capacity", "prtInputMaxCapacity3 dword 500\n", true, false, false},
        {"another capacity", "prtInputMaxCapacity3 dword 250\n", false, false, false},
        {"a model containing the accessory's name", "PHD1-MODEL sz PD Output Accessory\n", false, true, false},
        {"the mailbox with its mode in memory",
         "PHD2-MODEL sz " + std::string(kMailbox) + "\nPHD2-DEVICE-MEMORY binary 01 03 00\n", false, false, true},
        {"the mailbox without memory", "PHD1-MODEL sz " + std::string(kMailbox) + "\n", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Active states stay in the tree, so a new one for each case keeps an earlier find from
        // showing up in a later case.
        fTree.reset(buildSettingsRoot());
        ASSERT_EQ(runWith(modelAnswer() + c.answers), 0);
        EXPECT_EQ(device("Tray 3")->isActive() != 0, c.tray);
        EXPECT_EQ(device("Output Accessory")->isActive() != 0, c.outputAccessory);
        EXPECT_EQ(device(kMailbox)->isActive() != 0, c.mailbox);
        // The mailbox offers its one mode: a reported mode it lacks leaves it.
        EXPECT_EQ(device(kMailbox)->currentPartId(), 1);
    }
}

}  // namespace
