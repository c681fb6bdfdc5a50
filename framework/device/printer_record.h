// A printer's identity as the platform layer knows it (handle and names),
// abstract here: the driver server compares the record a caller hands in
// with the identity of a cached instance to decide whether the instance can
// serve the caller. The platform layer derives the concrete record.
#pragma once

class GPrinterRecord {
public:
    GPrinterRecord() = default;
    virtual ~GPrinterRecord() = default;
    GPrinterRecord(const GPrinterRecord&) = default;
    GPrinterRecord& operator=(const GPrinterRecord&) = default;

    /// 1 when every field (handles included) equals the other's, else 0.
    virtual int isSame(const GPrinterRecord& other) const = 0;
    /// 1 when the driver names are equal, else 0.
    virtual int isSameDriver(const GPrinterRecord& other) const = 0;
    /// 1 when the printer and driver names are equal, whatever the handles,
    /// else 0: the test under which a cached instance may serve again.
    virtual int isSamePrinter(const GPrinterRecord& other) const = 0;
};
