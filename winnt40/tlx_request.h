// One automatic configuration through the printer-registry agent. Created
// by `GTLXProvider::createObject`, it opens the printer (all access) and
// marks the printer data as asked by this driver; `run` then writes the
// facts it wants over placeholders (the request pass), has the provider
// deliver the request, and reads the agent's answers back into the
// installed-option settings of group 228 (the answer pass). Run once, then
// deleted by its caller; the destructor closes the printer.
//
// Answers are outside data: each is read with its size asked first, of the
// expected type only, and bounded; a value of the wrong type or size counts
// as unread and leaves its setting alone.
#pragma once

#include "framework/services/provider_request.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GPaperHandlingDevice;
class GTLXProvider;

class GTLXRequest : public GProviderRequest {
public:
    static constexpr DWORD kPlaceholderNumber = 6400;
    /// Indexes asked for per range; a larger range is cut to this many.
    static constexpr int kMaxIndexes = 64;
    /// The longest string or binary answer taken, in bytes.
    static constexpr DWORD kMaxAnswerBytes = 4096;

    enum class Pass { request = 0, answer = 1 };

    GTLXRequest(GTLXProvider* provider, GPrinterInstance* instance, const std::u16string& printerName,
                const std::string& providerName);
    ~GTLXRequest() override;

    bool isValid() const override { return !modelName().empty(); }
    WORD run(MPersistent* settings, int checkModel) override;

    /// Runs the handler of `setting` for the pass: 6 when none handles it.
    WORD dispatch(MPersistent* setting, Pass pass);
    /// Dispatches every child: the last status other than 0 and 6, else 6
    /// when a child had no handler, else 0.
    WORD dispatchChildren(MPersistent* composite, Pass pass);
    /// Raises the request flag and sends the agent both messages: false
    /// (the flag back at 0) when any of it failed.
    bool sendRequest();

    bool writeDword(const std::u16string& name, DWORD value);
    bool writeString(const std::u16string& name, const std::u16string& value);
    bool writeBinary(const std::u16string& name, const std::vector<BYTE>& bytes);
    std::optional<DWORD> readDword(const std::u16string& name);
    std::optional<std::u16string> readString(const std::u16string& name);
    std::optional<std::vector<BYTE>> readBinary(const std::u16string& name);

    HANDLE printer() const { return fPrinter; }

private:
    struct Handler;
    static const Handler kHandlers[];

    void prepare();
    std::optional<std::vector<BYTE>> readTyped(const std::u16string& name, DWORD type);
    /// The indexes of range `id` found anywhere in the settings; none when
    /// the range is missing or reversed.
    std::vector<int> indexesOf(DWORD id) const;
    /// A DWORD answer other than the placeholder.
    std::optional<DWORD> answeredDword(const std::u16string& name);
    /// A string answer other than the placeholder, narrowed.
    std::optional<std::string> answeredString(const std::u16string& name);

    WORD modelGroup(MPersistent* setting, Pass pass);
    WORD availableMemory(MPersistent* setting, Pass pass);
    WORD mediaPath(MPersistent* setting, Pass pass);
    WORD memorySize(MPersistent* setting, Pass pass);
    WORD rplcMode(MPersistent* setting, Pass pass);
    WORD inputCapacity(MPersistent* setting, Pass pass);
    WORD paperHandling(MPersistent* setting, Pass pass);
    WORD mediaNames(MPersistent* setting, Pass pass);
    WORD disks(MPersistent* setting, Pass pass);
    WORD heldJobs(MPersistent* setting, Pass pass);
    WORD scanner(MPersistent* setting, Pass pass);
    WORD flagFromAnswer(MPersistent* setting, Pass pass, const std::u16string& name, bool isString);

    WORD requestDevices();
    void identifyDevice(GPaperHandlingDevice& device, const std::vector<std::string>& models,
                        const std::vector<std::vector<BYTE>>& memories,
                        const std::optional<std::vector<std::pair<int, DWORD>>>& capacities);
    WORD nameBins(MPersistent& pool);

    GTLXProvider* fAgent;
    HANDLE fPrinter = nullptr;
    std::string fProviderName;
    MPersistent* fSettings = nullptr;
    int fCheckModel = 0;
};

/// Whether the trays of the current part of `device` have the reported
/// capacities: each tray id maps to an input index, and a tray whose index
/// was reported must hold exactly that many sheets. An unknown tray id
/// rejects the part.
bool matchTraysByCapacity(const GPaperHandlingDevice& device, const std::vector<std::pair<int, DWORD>>& capacities);
/// The part key a paper-handling device's memory bytes name, 0 for none.
SHORT decodeDeviceMemory(const std::vector<BYTE>& bytes);
