/*
 * Holds the recording device's PDEV enabling, which keeps state after a success, and the listing
 * of recorded operation names.
 */
#include "tests/winnt/recording_device.h"

#include "winnt/fonts/extended_text_metrics.h"

ULONG RecordingDevice::enablePDEV(GPdevRecord* pdevRecord, DEVMODEW* pdm, WCHAR* logAddress, ULONG patternCount,
                                  HSURF* patterns, ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo,
                                  HDEV hdev, WCHAR* deviceName, HANDLE driver) {
    const ULONG answer = record("enablePDEV", pdevRecord, pdm, logAddress, patternCount, patterns, capsSize, caps,
                                devInfoSize, devInfo, hdev, deviceName, driver);
    // Only an answer of exactly 1 counts as success. With the default answer of 5 the call is
    // recorded, but the PDEV record and the text metrics stay as they were.
    if (answer == 1) {
        fPdevRecord = pdevRecord;
        setExtendedTextMetrics(fTextMetrics);
    }
    return answer;
}

std::vector<std::string> RecordingDevice::operations() const {
    std::vector<std::string> names;
    for (const RecordedCall& call : fCalls)
        names.push_back(call.operation);
    return names;
}
