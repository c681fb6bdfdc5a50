/*
 * Registers stub providers and checks which of them the registry asks for a channel or an object,
 * and in what order. The stubs count their requests, so a test can tell a provider that was
 * skipped from one that was asked and declined. A capability mask selects the candidates; the low
 * bits serve channels here and 0x10000 serves objects. The registry is shared by the whole
 * process, so the fixture notes the names it adds and removes them afterwards.
 */
#include "framework/services/provider_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A channel that records nothing; it names the provider that made it.
class NamedChannel : public GOutputChannel {
public:
    using GOutputChannel::GOutputChannel;
    WORD write(const BYTE*, DWORD, DWORD*) override { return 0; }
    bool isUsable() const override { return true; }
};

// A provider with a fixed capability mask. It makes channels only if told to, and it declines
// object requests by returning null.
class TestProvider : public GProvider {
public:
    TestProvider(DWORD capabilities, bool makesChannels) : fCapabilities(capabilities), fMakesChannels(makesChannels) {}

    TestProvider* newSpecies() const override { return nullptr; }
    TestProvider* copy() const override { return nullptr; }
    DWORD capabilities() const override { return fCapabilities; }
    std::unique_ptr<GOutputChannel> createChannel(GRenderDevice*, const std::string& providerName, DWORD,
                                                  const std::u16string&) override {
        // Counted before the decision, so a declined request is recorded too.
        ++fChannelRequests;
        if (!fMakesChannels)
            return nullptr;
        // The channel carries its provider's name, which lets a test see who made it. Widening
        // char by char suits the ASCII names used here.
        return std::make_unique<NamedChannel>(std::u16string(providerName.begin(), providerName.end()));
    }
    GProviderRequest* createObject(GPrinterInstance*, const std::string&, DWORD, const std::u16string&) override {
        ++fObjectRequests;
        return nullptr;
    }

    int fChannelRequests = 0;
    int fObjectRequests = 0;

private:
    DWORD fCapabilities;
    bool fMakesChannels;
};

/// Registers providers for one test and removes them after it, since the
/// registry lives for the process.
class ProviderRegistry : public ::testing::Test {
protected:
    void TearDown() override {
        // A name may be listed twice or already be removed by the test, so remove has to accept
        // names that are not registered.
        for (const std::string& name : fNames)
            registry().remove(name);
    }

    int add(TestProvider& provider, const std::string& name) {
        fNames.push_back(name);
        return registry().add(&provider, name);
    }

    static GProviderRegistry& registry() { return GProviderRegistry::instance(); }

    std::vector<std::string> fNames;
};

TEST_F(ProviderRegistry, ANameIsRegisteredOnce) {
    TestProvider first(3, true), second(3, true);
    EXPECT_EQ(add(first, "Basic Spooler"), 0);
    EXPECT_EQ(add(second, "Basic Spooler"), 1);
    EXPECT_EQ(registry().providerNamed("Basic Spooler"), &first);
    // The refused second provider is not counted. Exact counts like this one also need a registry
    // that starts without other matching providers.
    EXPECT_EQ(registry().countSupporting(1), 1);
}

TEST_F(ProviderRegistry, ChannelsComeFromTheFirstProviderThatMakesOne) {
    TestProvider declining(3, false), first(1, true), second(3, true);
    add(declining, "declining");
    add(first, "first");
    add(second, "second");
    const auto channel = registry().createChannel(nullptr, u"LPT1:", 0);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->name(), u"first");
    // Providers are asked in the order they were added: the first one returns null, the next one
    // delivers, and the search stops there.
    EXPECT_EQ(declining.fChannelRequests, 1);
    EXPECT_EQ(second.fChannelRequests, 0);

    // Mask 2 rules out the provider with capabilities 1. The declining one has the bit but makes
    // nothing, so the third supplies the channel.
    const auto needsBitTwo = registry().createChannel(nullptr, u"LPT1:", 2);
    ASSERT_NE(needsBitTwo, nullptr);
    EXPECT_EQ(needsBitTwo->name(), u"second");
}

TEST_F(ProviderRegistry, RemovingANameTakesItOutOfBothLists) {
    // 0x10003 combines object and channel bits, which puts this provider in both lists.
    TestProvider both(0x10003, true);
    add(both, "both");
    EXPECT_EQ(registry().countSupporting(0x10000), 1);
    EXPECT_EQ(registry().countSupporting(3), 1);
    registry().remove("both");
    EXPECT_EQ(registry().countSupporting(0x10000), 0);
    EXPECT_EQ(registry().countSupporting(3), 0);
    EXPECT_EQ(registry().providerNamed("both"), nullptr);
    EXPECT_EQ(registry().createChannel(nullptr, u"x", 0), nullptr);
}

TEST_F(ProviderRegistry, ChannelProvidersAreNeverAskedForObjects) {
    TestProvider channels(3, true), objects(0x10000, false);
    add(channels, "channels");
    add(objects, "objects");
    // The result is null because the stub makes no object; the request counts show who was asked.
    EXPECT_EQ(registry().createStream(nullptr, u"printer", 0x10000), nullptr);
    EXPECT_EQ(channels.fObjectRequests, 0);
    EXPECT_EQ(objects.fObjectRequests, 1);
    EXPECT_EQ(objects.fChannelRequests, 0);
    // Mask 0 fits any capabilities, so only the separation of the two lists keeps the object
    // provider from being asked.
    registry().createChannel(nullptr, u"x", 0);
    EXPECT_EQ(objects.fChannelRequests, 0);
}

// A partial match is not enough: mask 5 is 4 + 1, and capabilities 3 contain the 1 but not the 4.
// Mask 0 asks for nothing and is supported.
TEST(Provider, SupportsMasksWhoseEveryBitItHas) {
    const TestProvider provider(3, true);
    const struct {
        DWORD mask;
        bool supported;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {0x10000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(provider.supports(c.mask), c.supported) << c.mask;
}

}  // namespace
