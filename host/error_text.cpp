/*
 * Turns a platform error number into text for the host's messages. errorText searches a fixed
 * table of number and wording pairs, and falls back to the number alone when the table has no
 * entry. It keeps no state and does not read the last error itself, so a caller has to pass in the
 * number, before another platform call can replace it.
 */
#include "host/error_text.h"

#include "platform/spooler/forms.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/file_search.h"

namespace {

// Pairs an error number with its wording. The text starts in lower case and has no full stop,
// because it is placed after a colon and often inside brackets in a longer message.
struct Meaning {
    DWORD error;
    const char* text;
};

// The platform's own wording of the numbers its calls leave as the last error.
constexpr Meaning kMeanings[] = {
    {ERROR_SUCCESS, "the operation completed successfully"},
    {ERROR_FILE_NOT_FOUND, "the system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND, "the system cannot find the path specified"},
    {ERROR_TOO_MANY_OPEN_FILES, "the system cannot open the file"},
    {ERROR_ACCESS_DENIED, "access is denied"},
    {ERROR_INVALID_HANDLE, "the handle is invalid"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory is available to process this command"},
    {ERROR_INVALID_DATA, "the data is invalid"},
    {ERROR_OUTOFMEMORY, "not enough storage is available to complete this operation"},
    {ERROR_NO_MORE_FILES, "there are no more files"},
    {ERROR_WRITE_FAULT, "the system cannot write to the specified device"},
    {ERROR_GEN_FAILURE, "a device attached to the system is not functioning"},
    {ERROR_NOT_SUPPORTED, "the request is not supported"},
    {ERROR_FILE_EXISTS, "the file exists"},
    {ERROR_CANNOT_MAKE, "the directory or file cannot be created"},
    {ERROR_INVALID_PARAMETER, "the parameter is incorrect"},
    {ERROR_DISK_FULL, "there is not enough space on the disk"},
    {ERROR_INSUFFICIENT_BUFFER, "the data area passed to a system call is too small"},
    {ERROR_INVALID_LEVEL, "the system call level is not correct"},
    {ERROR_ALREADY_EXISTS, "cannot create a file when that file already exists"},
    {ERROR_ENVVAR_NOT_FOUND, "the system could not find the environment option that was entered"},
    {ERROR_MORE_DATA, "more data is available"},
    {ERROR_NOT_OWNER, "attempt to release a mutex not owned by the caller"},
    {ERROR_TOO_MANY_POSTS, "too many posts were made to a semaphore"},
    {ERROR_NO_UNICODE_TRANSLATION, "no mapping for the Unicode character exists in the target code page"},
    {ERROR_STACK_OVERFLOW, "recursion too deep: the stack overflowed"},
    {ERROR_CANCELLED, "the operation was cancelled by the user"},
    {ERROR_NO_SYSTEM_RESOURCES, "insufficient system resources exist to complete the requested service"},
    {ERROR_TIMEOUT, "the wait timed out"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "the specified resource type cannot be found in the image file"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "the printer driver is unknown"},
    {ERROR_INVALID_PRINTER_NAME, "the printer name is invalid"},
    {ERROR_PRINTER_ALREADY_EXISTS, "the printer already exists"},
    {ERROR_INVALID_FORM_NAME, "the specified form name is invalid"},
    {ERROR_INVALID_FORM_SIZE, "the specified form size is invalid"},
    {ERROR_INVALID_PRINTER_STATE, "the state of the printer is invalid"},
    {ERROR_SPL_NO_STARTDOC, "no document was started on the printer"},
};

}  // namespace

std::string errorText(DWORD error) {
    // The search runs from the top and stops at the first match, so a number entered twice would
    // show only the earlier wording. Access denied, number 5, gives "error 5: access is denied".
    for (const Meaning& meaning : kMeanings) {
        if (meaning.error == error)
            return "error " + std::to_string(error) + ": " + meaning.text;
    }
    // The number is unsigned, so a value with all bits set prints as 4294967295 and not as -1.
    return "error " + std::to_string(error);
}
