// The escapes of the printer device object: the standard ones applications
// send (copy count, capability queries, pass-through data, the PostScript
// escapes) and the private ones through which the user-interface module
// hands over a job's accounting strings, the colour of its watermark text
// and the end of a manual-duplex job's first pass.
//
// Every record comes from outside: each length is checked against the size
// the caller declared before a byte of it is read, and an output is written
// only within the size given for it.
#include "winnt/device/render_device_nt.h"

#include "framework/core/writer_classes.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral.h"
#include "postscript/postscript.h"
#include "winnt/device/raw_data_buffer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Standard escapes.
constexpr ULONG kQueryEscSupport = 8;
constexpr ULONG kSetCopyCount = 17;
constexpr ULONG kPassThrough = 19;
constexpr ULONG kGetTechnology = 20;
constexpr ULONG kGetFaceName = 513;
constexpr ULONG kDownloadFace = 514;
constexpr ULONG kExtDeviceCaps = 4099;
constexpr ULONG kRawPclXl = 0x4A51;

// PostScript escapes.
constexpr ULONG kEpsPrinting = 33;
constexpr ULONG kPostScriptData = 37;
constexpr ULONG kPostScriptIgnore = 38;
constexpr ULONG kBeginPath = 4096;
constexpr ULONG kClipToPath = 4097;
constexpr ULONG kEndPath = 4098;
constexpr ULONG kOpenChannel = 4110;
constexpr ULONG kDownloadHeader = 4111;
constexpr ULONG kCloseChannel = 4112;
constexpr ULONG kEndEps = 4113;
constexpr ULONG kPostScriptPassThrough = 4115;
constexpr ULONG kDefineForm = 20552;
constexpr ULONG kEndForm = 20553;
constexpr ULONG kPlaceForm = 20554;
constexpr ULONG kRemoveForm = 20556;
constexpr ULONG kFormCapabilities = 20557;

// Private escapes of the user-interface module.
constexpr ULONG kClientPortName = 0x303EB8E8;
constexpr ULONG kApplicationInfo = 0x303EB8E9;
constexpr ULONG kDomainName = 0x303EB8EB;
constexpr ULONG kComputerName = 0x303EB8EC;
constexpr ULONG kPrivateValues = 0x303EB8ED;
constexpr ULONG kEndOfFirstPass = 0x303EB8EE;
constexpr ULONG kUserName = 0x303EB8EF;
constexpr ULONG kOsInfo = 0x303EB8F0;
constexpr ULONG kProgramName = 0x303EB8F9;

constexpr DWORD kPrivateValuesTag = 0xCFC14712;
// Three DWORDs: the tag at offset 0, then two values at offsets 4 and 8.
constexpr ULONG kPrivateRecordSize = 12;

// The chain's feature word: not read yet; page-reordering and n-up stages.
constexpr DWORD kFeaturesUnread = 0x8000;
// Either bit keeps pass-through data away from a writer other than the PostScript one.
constexpr DWORD kLayoutFeatures = 0x2 | 0x4;

// While this is set in flags(), kPostScriptData is neither announced nor carried out;
// kPostScriptPassThrough is not affected.
constexpr DWORD kNoPostScriptDataFlag = 0x10000000;
constexpr WORD kBadParameter = 7;

// Copies the bytes instead of casting the pointer, because a caller's record need not be aligned.
// The size is not checked here: the caller must have made sure of two bytes.
WORD wordAt(const void* in) {
    WORD value = 0;
    std::memcpy(&value, in, sizeof value);
    return value;
}

// `index` counts DWORDs, not bytes: index 2 reads bytes 8 to 11, so the record must hold at least
// 12.
DWORD renderDeviceNTEscapesDwordAt(const void* in, size_t index = 0) {
    DWORD value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(in) + index * sizeof value, sizeof value);
    return value;
}

void renderDeviceNTEscapesPutDword(void* out, DWORD value) {
    std::memcpy(out, &value, sizeof value);
}

/// Refuses a call with the invalid-parameter error.
ULONG refuse() {
    GRenderDeviceNT::reportStatus(kBadParameter);
    return 0;
}

/// The setting a job-string escape stores, 0 for another code.
DWORD jobStringId(ULONG code) {
    // The 0 for other codes lets escape() test and store in one step. kClientPortName is a string
    // too, but has its own case there because it does not go into the settings.
    switch (code) {
    case kApplicationInfo: return setting::accountingApplicationInfo;
    case kDomainName: return setting::accountingDomainName;
    case kComputerName: return setting::accountingComputerName;
    case kUserName: return setting::accountingUserName;
    case kOsInfo: return setting::accountingOsInfo;
    case kProgramName: return setting::accountingProgramFile;
    default: return 0;
    }
}

/// The text of a NUL-terminated string escape; false without a NUL within
/// the declared size.
bool renderDeviceNTEscapesTextOf(const void* in, ULONG inSize, std::string& text) {
    if (!in || inSize == 0)
        return false;
    const auto* bytes = static_cast<const char*>(in);
    // The search stops at the declared size, so a missing NUL cannot lead past the record. Text
    // ends at the first NUL: the five bytes of "ab", NUL, "cd" give "ab", and a lone NUL gives an
    // empty string and true.
    const void* end = std::memchr(bytes, 0, inSize);
    if (!end)
        return false;
    text.assign(bytes, static_cast<const char*>(end));
    return true;
}

/// The bit of EXT_DEVICE_CAPS index 1 for capability `n` of set 133.
DWORD deviceCapabilityBit(DWORD n) {
    // Capabilities 0 and 2 share one bit. From 3 on the bits rise from 0x10: 3 gives 0x10, 4 gives
    // 0x20 and 15 gives 0x10 << 12 = 0x10000. The cases for 0 to 2 also keep n - 3 from wrapping
    // below zero.
    switch (n) {
    case 0:
    case 2: return 0x2;
    case 1: return 0x4;
    default: return DWORD{0x10} << (n - 3);
    }
}

}  // namespace

// ---- entry points ----

ULONG GRenderDeviceNT::escape(ULONG code, ULONG inSize, void* in, ULONG outSize, void* out) {
    if (checkCallOrder(DdiOperation::kEscape))
        return 0;
    // Job strings are taken out before the switch. storeJobString() answers 0 on success as well,
    // so the return value alone does not tell a stored string from a refused one.
    if (const DWORD id = jobStringId(code))
        return storeJobString(id, in, inSize);
    switch (code) {
    case kQueryEscSupport:
        // A 16-bit code where an older caller sends one.
        if (!in || inSize < sizeof(WORD))
            return refuse();
        // The private codes need all 32 bits, so the wider read is preferred whenever four bytes
        // are there; with two or three bytes only the first WORD counts.
        return queryEscapeSupport(inSize >= sizeof(DWORD) ? renderDeviceNTEscapesDwordAt(in) : wordAt(in));
    case kSetCopyCount: return setCopyCountEscape(in, inSize, out, outSize);
    case kPassThrough: {
        if (!in || inSize < sizeof(WORD))
            return refuse();
        // The record is a WORD count followed by the data. The count is cut to what was really
        // supplied: a count of 100 in a record of 12 bytes passes on 10. The size test above keeps
        // the subtraction from wrapping.
        const ULONG length = std::min<ULONG>(wordAt(in), inSize - sizeof(WORD));
        return passThroughEscape(static_cast<const BYTE*>(in) + sizeof(WORD), length);
    }
    case kGetTechnology: return getTechnologyEscape(out, outSize);
    case kExtDeviceCaps:
        if (!in || inSize < sizeof(WORD) || !out || outSize < sizeof(DWORD))
            return refuse();
        return isRasterMode(0) ? 0 : extDeviceCapsEscape(wordAt(in), static_cast<DWORD*>(out));
    // A null pointer is turned into length 0, which the callee answers with 0 before it touches
    // the data.
    case kRawPclXl: return privatePassThroughEscape(static_cast<const BYTE*>(in), in ? inSize : 0);
    case kClientPortName: {
        std::string text;
        std::u16string wide;
        if (!renderDeviceNTEscapesTextOf(in, inSize, text) || !toWideString(text, wide))
            return refuse();
        setFourthName(wide);
        return 0;
    }
    case kPrivateValues: return setPrivateValues(in, inSize);
    case kEndOfFirstPass: return endOfFirstPassEscape(in, inSize);
    default: break;
    }
    // The PostScript escapes are reached only here. An unknown code, a record that is too short
    // and a failed operation all come back as 0, and each then ends in refuse(). A new escape
    // whose valid answer can be 0 therefore needs its own case above.
    if (const ULONG answer = privateEscape(code, inSize, in, outSize, out))
        return answer;
    return refuse();
}

// Only the two codes that make sense among drawing calls are taken; the clip and the rectangle are
// not used.
ULONG GRenderDeviceNT::drawEscape(ULONG code, CLIPOBJ*, RECTL*, ULONG inSize, void* in) {
    if (checkCallOrder(DdiOperation::kEscape))
        return 0;
    switch (code) {
    case kRawPclXl: return privatePassThroughEscape(static_cast<const BYTE*>(in), in ? inSize : 0);
    case kPrivateValues: return setPrivateValues(in, inSize);
    default: return refuse();
    }
}

ULONG GRenderDeviceNT::fontManagement(FONTOBJ* font, ULONG mode, ULONG inSize, void* in, ULONG outSize, void* out) {
    if (checkCallOrder(DdiOperation::kEscape))
        return 0;
    switch (mode) {
    case kQueryEscSupport:
        if (!in || inSize < sizeof(WORD))
            return refuse();
        // Asks the font list directly, so the private codes and the general escapes that
        // queryEscapeSupport() names itself are not announced through this entry.
        return queryFontManagementSupport(inSize >= sizeof(DWORD) ? renderDeviceNTEscapesDwordAt(in) : wordAt(in));
    case kGetFaceName:
        if (!font)
            return refuse();
        // Without an output buffer the size goes in as 0, whatever the caller declared.
        return static_cast<ULONG>(getFaceName(font, out ? outSize : 0, static_cast<char*>(out)));
    case kDownloadFace:
        if (!font)
            return refuse();
        return static_cast<ULONG>(downloadFace(font, 0, 0));
    default: return refuse();
    }
}

// ---- queries ----

ULONG GRenderDeviceNT::queryEscapeSupport(ULONG code) {
    // The other private codes (the port name, application, system and
    // program strings) are handled but not announced: they are asked like
    // any code the list does not name.
    switch (code) {
    // These are compared with the full 32-bit code, before the switch below cuts it to its low
    // word. A private code not listed, such as 0x303EB8F0, goes on as 0xB8F0, matches nothing
    // there and is answered 0.
    case kDomainName:
    case kComputerName:
    case kPrivateValues:
    case kUserName: return 1;
    case kEndOfFirstPass: {
        // The settings are created if there are none yet, so that they exist before jobSetting()
        // is asked.
        if (!documentSettings())
            setDocumentSettings(createDocumentSettings().release());
        const MPersistent* duplex = jobSetting(setting::manualDuplexAllowed);
        return duplex && duplex->isKindOf(GValueAttribute::kClassNumber) &&
                       static_cast<const GValueAttribute*>(duplex)->value() != 0
                   ? 1
                   : 0;
    }
    default: break;
    }
    // Only the low word counts from here on: 0x00010008 is answered as code 8.
    switch (const ULONG low = code & 0xFFFF) {
    case kQueryEscSupport:
    case kGetTechnology:
    case kExtDeviceCaps:
    case kRawPclXl: return 1;
    case kSetCopyCount: {
        const MPersistent* root = configuration();
        const MPersistent* range = root ? root->findById(setting::copiesRange) : nullptr;
        if (!range || !range->isKindOf(GRangeAttribute::kClassNumber))
            return 0;
        // The answer is the largest copy count rather than a plain 1, cut to a WORD. A
        // configuration without a copies range answers 0, which reads as not supported.
        return static_cast<WORD>(static_cast<const GRangeAttribute*>(range)->maximum());
    }
    case kPassThrough:
        if (isPostScriptWriter())
            return 1;
        // The same condition as in passThroughEscape(); the two must change together, or an escape
        // is announced that is then turned down.
        return isPassThroughMode() && !(chainFeatureFlags() & kLayoutFeatures) ? 1 : 0;
    default: return queryFontManagementSupport(low);
    }
}

ULONG GRenderDeviceNT::queryFontManagementSupport(ULONG code) {
    if (!isPostScriptWriter())
        return 0;
    switch (code) {
    // The bare numbers are codes privateEscape() handles. Some have names above, such as 33 for
    // kEpsPrinting and 4096 for kBeginPath; 36, 42, 4100, 4101 and 4105 are merely acknowledged
    // there.
    case 33:
    case 36:
    case 38:
    case 42:
    case kGetFaceName:
    case kDownloadFace:
    case 4096:
    case 4097:
    case 4098:
    case 4100:
    case 4101:
    case 4105:
    case 20552:
    case 20553:
    case 20554:
    case 20556:
    case 20557: return 1;
    case kPostScriptData: return flags() & kNoPostScriptDataFlag ? 0 : 1;
    // privateEscape() has a case for each code from 4107 to 4116, so a range is enough here.
    default: return code >= 4107 && code <= 4116 ? 1 : 0;
    }
}

DWORD GRenderDeviceNT::chainFeatureFlags() {
    // The word is kept only once the document has started. Until then each call asks the root
    // stage again, so an early query does not fix the answer for the whole job.
    if (fFeatureFlags != kFeaturesUnread)
        return fFeatureFlags;
    const GPeripheral* root = rootStage();
    const DWORD flags = root ? root->featureFlags() : 0;
    if (isDocumentStarted())
        fFeatureFlags = flags;
    return flags;
}

// Both startPage() and startPendingDocument() come through here, so the feature word read for one
// document is dropped when the next one starts, even if that start fails.
WORD GRenderDeviceNT::startDocument() {
    const WORD status = GRenderDevice::startDocument();
    fFeatureFlags = kFeaturesUnread;
    return status;
}

// ---- copies, technology, capabilities ----

ULONG GRenderDeviceNT::setCopyCountEscape(const void* in, ULONG inSize, void* out, ULONG outSize) {
    if (!in || inSize < sizeof(DWORD) || !out || outSize < sizeof(DWORD))
        return refuse();
    SHORT granted = 0;
    // `granted` starts at 0 and is what the caller gets back, sign-extended to a DWORD. The return
    // value 1 says only that the request was answered; the count itself has to be read from the
    // output.
    setCopies(static_cast<SHORT>(wordAt(in)), granted);
    renderDeviceNTEscapesPutDword(out, static_cast<DWORD>(granted));
    return 1;
}

// The language's name stands in the printer's configuration, where the
// sheets read the personality too.
ULONG GRenderDeviceNT::getTechnologyEscape(void* out, ULONG outSize) {
    const MPersistent* root = configuration();
    const MPersistent* setting = root ? root->findById(setting::personalityName) : nullptr;
    if (!setting || !setting->isKindOf(GStringAttribute::kClassNumber))
        return 0;
    const RWCString& text = static_cast<const GStringAttribute*>(setting)->value();
    const size_t length = text.length();
    // A missing or short buffer turns the call into a length query. For a name of 10 characters, a
    // size of 10 writes nothing and returns 10, while a size of 11 copies the name with its NUL
    // and returns 1.
    if (!out || outSize < length + 1)
        return static_cast<WORD>(length);
    std::memcpy(out, text.data(), length);
    static_cast<char*>(out)[length] = '\0';
    return 1;
}

ULONG GRenderDeviceNT::extDeviceCapsEscape(WORD index, DWORD* out) {
    const MPersistent* root = configuration();
    const MPersistent* group = root ? root->findById(setting::capabilitiesGroup) : nullptr;
    // Gives null when the group or the set is missing or is of another class, so each case below
    // decides what a missing set means.
    const auto capabilities = [group](DWORD setId) -> const GCapabilities* {
        const MPersistent* set = group ? group->findById(setId) : nullptr;
        return set && set->isKindOf(GCapabilities::kClassNumber) ? static_cast<const GCapabilities*>(set) : nullptr;
    };
    DWORD value = 0;
    switch (index) {
    case 1:
        if (const GCapabilities* set = capabilities(setting::extDeviceCapabilities)) {
            // With only capabilities 1 and 3 set the answer is 0x4 | 0x10 = 0x14. A printer
            // without the set gets 0xFFFF instead of 0.
            for (DWORD n = 0; n <= 15; ++n)
                value |= set->isSet(n) ? deviceCapabilityBit(n) : 0;
        } else {
            value = 0xFFFF;
        }
        break;
    case 2: value = 0x80008; break;
    case 3: {
        const GCapabilities* rasterPaths = capabilities(setting::rasterPathCapabilities);
        const GCapabilities* pathModes = capabilities(setting::pathModeCapabilities);
        // The value stays 0 unless the writer is PostScript, output is not raster and capability 9
        // is set; the path-mode set then only chooses between 15 and 3.
        if (group && isPostScriptWriter() && rasterPaths && rasterPaths->isSet(9) && !isRasterMode(0))
            value = pathModes && pathModes->isSet(1) ? 15 : 3;
        break;
    }
    case 4: value = 0xFFFF; break;
    case 5: value = 1; break;
    case 7: value = 7; break;
    // Indexes without a case, 0 and 6 among them, still get a 0 written, so the caller's DWORD is
    // set on this path too.
    default: renderDeviceNTEscapesPutDword(out, 0); return 0;
    }
    renderDeviceNTEscapesPutDword(out, value);
    return 1;
}

// ---- pass-through ----

ULONG GRenderDeviceNT::passThroughEscape(const BYTE* data, ULONG length) {
    if (!data || length == 0)
        return 0;
    // This comes before the test of the writer, so a pending document is started even when the
    // test then turns the bytes away.
    if (const WORD status = startPendingDocument()) {
        failWith(status);
        return 0;
    }
    if (!isPostScriptWriter() && (!isPassThroughMode() || (chainFeatureFlags() & kLayoutFeatures)))
        return 0;
    // One buffer serves all pass-through calls while it stays attached. The hook takes ownership,
    // and `delegate` stays valid because moving the unique_ptr does not move the object. The cast
    // below relies on nothing but a GRawDataBuffer being attached under this kind.
    GSendHookDelegate* delegate = hook().delegateFor(GRawDataBuffer::kindArgument());
    if (!delegate) {
        auto buffer = std::make_unique<GRawDataBuffer>(*this);
        delegate = buffer.get();
        hook().attachDelegate(std::move(buffer), GRawDataBuffer::kindArgument());
    }
    const MPersistent* writer = pdlWriter();
    const WORD status = static_cast<GRawDataBuffer*>(delegate)->write(data, length, writer ? writer->isA() : 0,
                                                                     epsValue());
    if (status) {
        reportStatus(status);
        return 0;
    }
    return length;
}

// Bytes an application sends belong after the job's header: a document
// still pending starts now, so they cannot overtake it.
WORD GRenderDeviceNT::startPendingDocument() {
    if (!fDocumentStartPending)
        return 0;
    // Gives the same output mode as kOpenChannel. A document that starts through startPage() does
    // not get it.
    if (isPostScriptWriter())
        fOutputMode = 2;
    // Cleared before the start, whose result does not matter here: a failed start is not tried
    // again by the next call, and endDoc() no longer takes the document for one that never began.
    fDocumentStartPending = 0;
    return startDocument();
}

ULONG GRenderDeviceNT::passThroughIfEnabled(const BYTE* data, ULONG length) {
    return isPostScriptWriter() ? passThroughEscape(data, length) : 0;
}

// Only the PCL XL writer sends these bytes; the others let the command by.
ULONG GRenderDeviceNT::privatePassThroughEscape(const BYTE* data, ULONG length) {
    if (!data || length == 0)
        return 0;
    if (const WORD status = startPendingDocument()) {
        failWith(status);
        return 0;
    }
    // A command carries its length in a WORD, so longer data goes out in pieces of at most
    // kLargestCommand bytes. If a piece fails the answer is 0, though the pieces before it have
    // already been sent.
    for (ULONG done = 0; done < length;) {
        const ULONG piece = std::min<ULONG>(length - done, GRawDataBuffer::kLargestCommand);
        const WORD status =
            sendCommand(std::make_unique<GPassThroughCommand>(data + done, static_cast<WORD>(piece), writerclass::kLynxel, 0));
        if (status) {
            reportStatus(status);
            return 0;
        }
        done += piece;
    }
    return length;
}

// ---- private records ----

ULONG GRenderDeviceNT::setPrivateValues(const void* record, ULONG size) {
    // The size must match exactly, not just suffice. A record that does not fit is ignored without
    // an error, and since a good one is answered with 0 too, the caller cannot tell them apart.
    if (!record || size != kPrivateRecordSize || renderDeviceNTEscapesDwordAt(record, 0) != kPrivateValuesTag)
        return 0;
    // The second DWORD switches the forced colour on or off and the third is the colour, which is
    // stored even when the switch is off.
    fColourForced = renderDeviceNTEscapesDwordAt(record, 1) != 0;
    fForcedColour = renderDeviceNTEscapesDwordAt(record, 2);
    return 0;
}

ULONG GRenderDeviceNT::storeJobString(DWORD id, const void* in, ULONG inSize) {
    std::string text;
    MPersistent* group = settingsGroup(setting::documentSettingsGroup);
    if (!renderDeviceNTEscapesTextOf(in, inSize, text) || !group)
        return refuse();
    // One attribute per id: a second string replaces the first.
    const GStringAttribute value(RWCString(text), id);
    if (!group->replaceById(id, &value))
        group->add(new GStringAttribute(RWCString(text), id));
    return 0;
}

ULONG GRenderDeviceNT::endOfFirstPassEscape(const void* record, ULONG size) {
    MPersistent* printer = printerPeripheral();
    MPersistent* found = printer ? printer->findByClass(setting::manualDuplexFilter) : nullptr;
    // The stage is looked up by class and its kind checked before the cast; without an active
    // manual-duplex stage the escape answers 0 and reports no error.
    const auto* stage = found && found->isKindOf(GPeripheral::kClassNumber) ? static_cast<GPeripheral*>(found)
                                                                            : nullptr;
    if (!stage || !stage->isActive())
        return 0;
    // A call without a record is allowed and counts as pass flag 1; a record that is given must
    // have the exact size, and its second DWORD is the flag.
    if (record && size != kPrivateRecordSize)
        return 0;
    const DWORD passFlag = record ? renderDeviceNTEscapesDwordAt(record, 1) : 1;
    const auto isOn = [this](DWORD id) {
        const MPersistent* item = jobSetting(id);
        return item && item->isKindOf(GValueAttribute::kClassNumber) &&
               static_cast<const GValueAttribute*>(item)->value() != 0;
    };
    if (passFlag != 1 || !isOn(setting::duplex) || !isOn(setting::manualDuplexAllowed))
        return 0;
    // Reached only when both duplex and manual duplex are on in the job's settings. The answer is
    // 1 only if the chain accepted the command.
    if (const WORD status = sendCommand(std::make_unique<GManualDuplexFirstHalf>(0))) {
        reportStatus(status);
        return 0;
    }
    return 1;
}

// ---- the PostScript escapes ----

SHORT GRenderDeviceNT::epsValue() const {
    // Before the first EPS escape there is no setting, which gives the same 0 that kEndEps stores.
    // The cast needs fEpsSetting to hold nothing but a GValueAttribute.
    const MPersistent* setting = fEpsSetting.get();
    return setting ? static_cast<const GValueAttribute*>(setting)->value() : 0;
}

ULONG GRenderDeviceNT::privateEscape(ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out) {
    if (!isPostScriptWriter())
        return 0;
    const bool hasWord = in && inSize >= sizeof(WORD);
    switch (code) {
    case kEpsPrinting:
        if (!hasWord)
            return 0;
        // The caller's word is kept as it is, not reduced to a flag, and passThroughEscape() hands
        // it to the buffer with each later write.
        fEpsSetting.reset(new GValueAttribute(static_cast<SHORT>(wordAt(in)), setting::rawDataOriginShift));
        return 1;
    case kEndEps: fEpsSetting.reset(new GValueAttribute(0, setting::rawDataOriginShift)); return 1;
    // These are acknowledged so that the application goes on; nothing is stored or sent.
    case 36:
    case 42:
    case 4100:
    case 4101:
    case 4105:
    case 4107:
    case 4108:
    case 4109:
    case 4114:
    case 4116: return 1;
    case kPostScriptData:
        // The flag is tested for this code alone; kPostScriptPassThrough enters below it and
        // shares the rest.
        if (flags() & kNoPostScriptDataFlag)
            return 0;
        [[fallthrough]];
    case kPostScriptPassThrough: {
        if (!hasWord)
            return 0;
        const ULONG length = std::min<ULONG>(wordAt(in), inSize - sizeof(WORD));
        return passThroughEscape(static_cast<const BYTE*>(in) + sizeof(WORD), length);
    }
    case kPostScriptIgnore:
        if (!hasWord)
            return 0;
        fIgnoreFlag = wordAt(in) != 0;
        return 1;
    case kBeginPath: return beginPath();
    case kClipToPath:
        // No input at all selects the default, 2 here and 0 for kEndPath, but an input too short
        // for a WORD is an error and must not fall back to it.
        if (in && !hasWord)
            return 0;
        return clipToPath(in ? static_cast<SHORT>(wordAt(in)) : 2);
    case kEndPath:
        if (in && !hasWord)
            return 0;
        return endPath(in ? static_cast<SHORT>(wordAt(in)) : 0);
    case kOpenChannel: fOutputMode = 2; return 1;
    case kCloseChannel: fOutputMode = 0; return 1;
    case kDownloadHeader: return downloadHeaderEscape(in, inSize, out, outSize);
    case kDefineForm:
        // The size test must stay in front of the call, because defineForm() gets only a pointer
        // and no length; the same holds for the other form escapes.
        return in && inSize >= kFormRecordSize ? defineForm(static_cast<BYTE*>(const_cast<void*>(in))) : 0;
    case kEndForm:
        return in && inSize >= kFormRecordSize && out && outSize >= kFormRecordSize
                   ? endForm(static_cast<const BYTE*>(in), static_cast<BYTE*>(out))
                   : 0;
    case kPlaceForm:
        return in && inSize >= kPlacementSize ? placeForm(static_cast<const BYTE*>(in)) : 0;
    case kRemoveForm: return in && inSize >= kFormRecordSize ? removeForm(static_cast<const BYTE*>(in)) : 0;
    case kFormCapabilities: {
        if (!out || outSize < sizeof(WORD))
            return 0;
        WORD mask = 0;
        // The mask is written to a local first and copied out only on a nonzero answer, so a
        // refusal leaves the caller's buffer as it was.
        const WORD answer = formCapabilities(&mask);
        if (answer)
            std::memcpy(out, &mask, sizeof mask);
        return answer;
    }
    default: return 0;
    }
}

ULONG GRenderDeviceNT::downloadHeaderEscape(const void* in, ULONG inSize, void* out, ULONG outSize) {
    // The cast gives null for any other writer. A writer that has no name for its standard
    // procedure set ends the call too, before anything is sent.
    const auto* writer = dynamic_cast<const GPostScript*>(pdlWriter());
    std::string name;
    if (!writer || !writer->standardProcSetName(0, name))
        return 0;
    // Input is optional: without a full WORD the command goes out with code 0.
    const WORD code = in && inSize > 1 ? wordAt(in) : 0;
    if (const WORD status = sendCommand(std::make_unique<GDownloadHeaderCommand>(code, 0))) {
        reportStatus(status);
        return 0;
    }
    if (out && outSize > 1) {
        auto* text = static_cast<char*>(out);
        // The name must fit with its NUL: 7 characters fit a size of 8, while 8 characters leave
        // an empty string. The call still answers 1 then, because the header command has already
        // gone out.
        if (name.size() + 1 <= outSize) {
            std::memcpy(text, name.c_str(), name.size() + 1);
        } else {
            text[0] = '\0';
        }
    }
    return 1;
}
