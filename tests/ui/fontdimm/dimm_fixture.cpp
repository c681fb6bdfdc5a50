#include "tests/ui/fontdimm/dimm_fixture.h"

#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "tests/platform/installed_printer.h"
#include "tests/support/build_paths.h"

#include <fstream>
#include <iterator>

void FontDimmTest::SetUp() {
    ASSERT_TRUE(installPrinter());
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<WCHAR*>(u"Office Laser"), &fFactory.fHandle, &defaults));
    std::filesystem::create_directories(driverFolder());
    fFactory.fModuleDirectory = driverDirectory();
    installFontLibrary(driverFolder());
}

void FontDimmTest::installFontLibrary(const std::filesystem::path& folder) {
    std::filesystem::copy_file(kPdfnt32File, folder / "pdfnt32.DLL");
}

void FontDimmTest::TearDown() {
    ClosePrinter(fFactory.fHandle);
    fFactory.fHandle = nullptr;
}

std::u16string FontDimmTest::driverDirectory() const {
    return widenText(driverFolder().string(), CP_UTF8);
}

std::filesystem::path FontDimmTest::hostFile(const std::u16string& path) {
    return hostPath(path);
}

std::vector<BYTE> FontDimmTest::readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FontDimmTest::writeFile(const std::filesystem::path& file, const std::vector<BYTE>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
