/*
 * Makes recording devices for the graphics module's platform services and writes a small data file
 * for their settings. A new device takes its answer, its throwing and its deletion counter from
 * the factory, so a test sets those switches before the device is made.
 */
#include "tests/winnt/recording_factory.h"

#include "framework/services/stream_writer.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "pipeline/printer.h"
#include "platform/toolsh/object_io.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt/device/render_os_factory_nt.h"

#include <memory>
#include <new>

GPrinterInstance* RecordingFactory::createRenderDevice(const GPrinterRecord& given) {
    // A record of another type yields null instead of a device, since the handles and names below
    // come from the NT record.
    const auto* record = dynamic_cast<const GPrinterRecordNT*>(&given);
    if (!record)
        return nullptr;
    auto* device = new RecordingDevice(record->printerHandle(), record->printerName(), record->driverName(),
                                       record->portName(), record->engineDevice());
    device->fAnswer = fEnableAnswer;
    device->fThrows = fThrows;
    device->fDeleted = &fDeleted;
    // The device is fully set up before it enters the list, so the lock needs to cover only the
    // list itself.
    const std::lock_guard hold(fDevicesLock);
    fDevices.push_back(device);
    return device;
}

HANDLE RecordingFactory::printerHandle(const GPrinterInstance* instance) {
    // The cast gives null both for a null instance and for one of another type, so either answers
    // a null handle.
    const auto* device = dynamic_cast<const GRenderDeviceNT*>(instance);
    return device ? device->printerHandle() : nullptr;
}

std::u16string RecordingFactory::printerName(const GPrinterInstance* instance) {
    return instance ? instance->printerName() : std::u16string();
}

std::u16string RecordingFactory::settingsFilePath(const GPrinterInstance* instance) {
    return deviceDriverDataFile(instance);
}

bool writeDataFile(const std::filesystem::path& path) {
    const auto root = std::make_unique<GConfiguration>(0);
    auto* settings = new GConfiguration(353);
    settings->add(new GPrinter(76));
    root->add(settings);
    root->add(new GResourceMappingList(191));
    root->add(new GResourceMappingList(84));
    root->add(new GResourceMappingList(194));
    const auto writer = GStreamWriter::intoFile(path.string(), 1);
    if (!writer)
        return false;
    rwWriteObject(writer->stream(), root.get());
    // Checked after the write, so a stream that failed midway answers false just like a file that
    // could not be opened.
    return writer->stream().good();
}
