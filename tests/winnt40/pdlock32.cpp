// The job-accounting plug-in as a test stands it up: it records every call
// with its texts and the bytes of the record it was handed, and answers job
// handle 0x51 unless PD_PDLOCK32_REFUSE is set.
#include "tests/winnt40/pdlock32_calls.h"

#include <cstdlib>

#define PDLOCK32_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kJobRecordSize = 32;
constexpr size_t kPageRecordSize = 16;

AccountingCalls gCalls;

HANDLE answerJob() {
    return std::getenv("PD_PDLOCK32_REFUSE") ? nullptr : reinterpret_cast<HANDLE>(0x51);
}

void record(const char* entry, std::vector<std::u16string> texts, const BYTE* bytes, size_t size, HANDLE job,
            int aborted) {
    gCalls.push_back(AccountingCall{entry, std::move(texts),
                                    bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>(), job,
                                    aborted});
}

std::u16string text(const WCHAR* value) {
    return value ? value : u"(null)";
}

}  // namespace

PDLOCK32_EXPORT AccountingCalls* recordedCalls() {
    return &gCalls;
}

PDLOCK32_EXPORT HANDLE ksBeginJobEx(const WCHAR* application, const WCHAR* document, const WCHAR* printer,
                                    const WCHAR* output, const WCHAR* outputAgain, BYTE* jobRecord) {
    const HANDLE job = answerJob();
    record("ksBeginJobEx", {text(application), text(document), text(printer), text(output), text(outputAgain)},
           jobRecord, kJobRecordSize, job, -1);
    return job;
}

PDLOCK32_EXPORT HANDLE ksBeginJob(const WCHAR* document, const WCHAR* output, const WCHAR* outputAgain,
                                  BYTE* jobRecord) {
    const HANDLE job = answerJob();
    record("ksBeginJob", {text(document), text(output), text(outputAgain)}, jobRecord, kJobRecordSize, job, -1);
    return job;
}

PDLOCK32_EXPORT void ksEndPage(HANDLE job, BYTE* pageRecord) {
    record("ksEndPage", {}, pageRecord, kPageRecordSize, job, -1);
}

PDLOCK32_EXPORT void ksEndJob(HANDLE job, int aborted) {
    record("ksEndJob", {}, nullptr, 0, job, aborted);
}
