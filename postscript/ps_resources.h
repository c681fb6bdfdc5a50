// The PostScript resources the emitter writes into a job's prolog: the two
// procedure sets, by index, and the error handler. Bodies end their lines
// with LF; the emitter sends them with CR LF.
#pragma once

#include <string_view>

struct GPSResource {
    std::string_view name;
    std::string_view version;
    std::string_view revision;
    std::string_view body;
};

/// Procedure set 0 (the writer's standard procedures) or 1 (the short names
/// application PostScript expects); null for any other index.
const GPSResource* psProcedureSet(int index);
/// The file resource that prints a PostScript error on the page.
const GPSResource& psErrorHandler();

/// The font procedures the writer sends before its first font of a kind.
enum class GPSFontProcedures { kType3, kType1, kType42 };
std::string_view psFontProcedures(GPSFontProcedures kind);
/// The procedures that keep application data from the writer's saved
/// states, which join the standard set.
std::string_view psDataBracket();
