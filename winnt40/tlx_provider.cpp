/*
 * Connects the configuration requests to the agent program and stores the provider's two
 * descriptor lists. A request made here calls back into `notifyAgent`, which finds the agent's
 * window when needed and sends it one message, and then `afterRequest`, which may drop what was
 * found. The window and message are a cache: they are neither copied, compared nor stored with the
 * lists. Separately, `registerObjects` puts the first list's values into the registry.
 */
#include "winnt40/tlx_provider.h"

#include "framework/services/os_factory.h"
#include "framework/services/os_version.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"
#include "platform/user/window_calls.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "winnt40/pml_descriptor.h"
#include "winnt40/tlx_request.h"

#include "framework/core/embedded_object.h"
#include "framework/core/iterator.h"

namespace {

constexpr DWORD kTLXProviderVersion = 1;
constexpr WPARAM kRequestCode = 3;
constexpr LONG kPlatformThatRestartsAgent = 13;
constexpr int kFamilyThatRestartsAgent = 3;
// Windows gives the same message number to every program that registers the same text, so this
// must match the agent's string exactly.
constexpr const WCHAR* kAgentMessage = u"RAVUR_EVAREV_IDEZOZU";
constexpr const WCHAR* kAgentClass = u"dozaz";
constexpr const WCHAR* kObjectKey = u"Software\\DOZAZ\\ZqrdbObjects";

bool valueExists(HKEY key, const std::u16string& name) {
    DWORD type = 0;
    DWORD size = 0;
    const LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    // Only existence is asked, so a report that the data did not fit counts as found too.
    return status == ERROR_SUCCESS || status == static_cast<LONG>(ERROR_MORE_DATA);
}

}  // namespace

// The window and message are left at their defaults, so a copy looks the agent up for itself.
GTLXProvider::GTLXProvider(const GTLXProvider& other)
    : GProvider(other), fDescriptors(other.fDescriptors), fSecond(other.fSecond) {}

GProviderRequest* GTLXProvider::createObject(GPrinterInstance* owner, const std::string& providerName, DWORD,
                                             const std::u16string& name) {
    return new GTLXRequest(this, owner, name, providerName);
}

bool GTLXProvider::supports(DWORD mask) const {
    // The query can have an effect: when not yet connected it searches for the agent and keeps the
    // result.
    return mask == kAgentMask && (isConnected() || connect());
}

bool GTLXProvider::equalContents(const MPersistent* other) const {
    // Equal class numbers must be established first, as the cast below relies on them.
    if (!other || other->isA() != isA() || !GProvider::equalContents(other))
        return false;
    const auto* provider = static_cast<const GTLXProvider*>(other);
    return fDescriptors.equalContents(&provider->fDescriptors) && fSecond.equalContents(&provider->fSecond);
}

bool GTLXProvider::connect() const {
    fMessage = RegisterWindowMessageW(kAgentMessage);
    fWindow = FindWindowW(kAgentClass, nullptr);
    return isConnected();
}

int GTLXProvider::notifyAgent(LPARAM lParam) {
    // An agent that was restarted since it was found has another window.
    if ((!isConnected() || !IsWindow(fWindow)) && !connect())
        return 0;
    // Starts as a refusal, so only an explicit 0 from the agent counts as success.
    DWORD_PTR answer = 1;
    // A result of 0 means the send failed or timed out; SMTO_ABORTIFHUNG gives up early on a
    // window that no longer responds.
    if (!SendMessageTimeoutW(fWindow, fMessage, kRequestCode, lParam, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer))
        return 0;
    return answer == 0 ? 1 : 0;
}

void GTLXProvider::afterRequest() {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return;
    const LONG code = factory->osVersion().platformCode;
    if (code == kPlatformThatRestartsAgent || GOSVersion::family(code) == kFamilyThatRestartsAgent) {
        // Clearing both makes `isConnected` false, so the next message starts with a new lookup.
        fWindow = nullptr;
        fMessage = 0;
    }
}

int GTLXProvider::registerObjects() const {
    HKEY key = nullptr;
    // The key is opened, not created: where it does not exist nothing is written.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kObjectKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 0;
    int answer = 1;
    const auto children = fDescriptors.createIterator();
    while (children->advance()) {
        const auto* descriptor = dynamic_cast<const GPMLDescriptor*>(children->current());
        // A value already present is kept even if its bytes differ from the descriptor's.
        if (!descriptor || descriptor->value().isNull() || valueExists(key, descriptor->name()))
            continue;
        const RWCString& bytes = descriptor->value();
        if (RegSetValueExW(key, descriptor->name().c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.length())) != ERROR_SUCCESS)
            answer = 0;
    }
    RegCloseKey(key);
    return answer;
}

std::uint32_t GTLXProvider::binaryStoreSize() const {
    // The 4 is the version number; the sum must follow what `saveGuts` writes.
    return GProvider::binaryStoreSize() + 4 + rwStoreSize(&fDescriptors) + rwStoreSize(&fSecond);
}

void GTLXProvider::saveGuts(RWvostream& out) const {
    GProvider::saveGuts(out);
    out << kTLXProviderVersion;
    rwWriteObject(out, &fDescriptors);
    rwWriteObject(out, &fSecond);
}

void GTLXProvider::restoreGuts(RWvistream& in) {
    GProvider::restoreGuts(in);
    // Reads in the order of `saveGuts`. The second list is read only if the version and the first
    // list were restored, since otherwise the stream's position could not be relied on.
    if (restoreVersion(in, kTLXProviderVersion) && restoreEmbedded(in, fDescriptors))
        restoreEmbedded(in, fSecond);
}
