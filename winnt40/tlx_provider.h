// The provider of automatic configuration through the printer-registry
// agent, a program of the printer's maker that asks the printer over the
// network and answers through the printer's data. It makes the request
// objects (mask 0x10000) and delivers their requests: a registered message
// sent to the agent's top window of class "dozaz". The window and message
// are found once and shared by every request until a platform that may
// restart the agent makes them be looked up again. Registered at the
// library's attach as "DOZAZ 1.0"; lives until the detach. Not locked: a
// request runs on the thread of the UI call that asked for it.
#pragma once

#include "framework/services/provider.h"
#include "framework/settings/attribute_composite.h"
#include "platform/user/window_messages.h"

class GTLXProvider : public GProvider {
    PD_PERSISTENT_CLASS(GTLXProvider, GProvider, 957)

public:
    static constexpr const char* kRegisteredName = "DOZAZ 1.0";
    static constexpr DWORD kAgentMask = 0x10000;
    /// How long the agent may take to answer one message; a hung agent
    /// must not hang the spooler's thread with it.
    static constexpr UINT kAnswerTimeoutMs = 60000;

    GTLXProvider() = default;
    GTLXProvider(const GTLXProvider& other);

    /// A new `GTLXRequest` for the printer (the caller owns it).
    GProviderRequest* createObject(GPrinterInstance* owner, const std::string& providerName, DWORD mask,
                                   const std::u16string& name) override;
    DWORD capabilities() const override { return kAgentMask; }
    /// Only the exact mask, and only while the agent can be reached.
    bool supports(DWORD mask) const override;
    bool equalContents(const MPersistent* other) const override;

    /// Registers the agent's message and finds its window: whether both are
    /// known now.
    bool connect() const;
    bool isConnected() const { return fWindow != nullptr && fMessage != 0; }
    /// Sends the agent the message with wParam 3 and `lParam`: 1 when the
    /// agent answered 0 within the limit, else 0.
    int notifyAgent(LPARAM lParam);
    /// Forgets the window and message on the platforms where the agent may
    /// come back as another window.
    void afterRequest();
    /// Writes each descriptor of the first list that has a value and is not
    /// there yet under the agent's object key: 1 when all writes succeeded,
    /// 0 without the key or on a failed write.
    int registerObjects() const;

    GAttributeComposite& descriptors() { return fDescriptors; }
    GAttributeComposite& secondList() { return fSecond; }

    PD_STORED_FIELDS

private:
    // Found on demand, even by the const queries.
    mutable HWND fWindow = nullptr;
    mutable UINT fMessage = 0;
    GAttributeComposite fDescriptors;
    GAttributeComposite fSecond;
};
