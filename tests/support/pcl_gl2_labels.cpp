#include "tests/support/pcl_gl2_labels.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double kPlotterUnits = 1016;  // to the inch

bool isOneOf(const std::string& mnemonic, std::initializer_list<const char*> mnemonics) {
    return std::any_of(mnemonics.begin(), mnemonics.end(), [&](const char* m) { return mnemonic == m; });
}

bool isLabelSetting(const std::string& mnemonic) {
    return isOneOf(mnemonic, {"FI", "SS", "SA", "LO", "LM", "TD", "CF", "DI", "DR"});
}

// Pen widths, line kinds, the anchor corner, screens, the secondary font
// and the size of scalable label fonts change no label in a bitmap font.
bool changesNoLabel(const std::string& mnemonic) {
    return isOneOf(mnemonic, {"WU", "PW", "AC", "LA", "LT", "UL", "PT", "SV", "FN", "SI", "SR"});
}

PagePoint plotterFrame(const PictureFrame& frame) { return (kPlotterUnits / frame.dpi) * frame.size; }

PagePoint plotterToDevice(PagePoint plotter, const PictureFrame& frame) {
    const double perUnit = frame.dpi / kPlotterUnits;
    return frame.corner + PagePoint{plotter.x * perUnit, frame.size.y - plotter.y * perUnit};
}

}  // namespace

std::vector<double> gl2Values(const std::string& parameters) {
    std::vector<double> values;
    size_t at = 0;
    while (at < parameters.size()) {
        const size_t next = parameters.find_first_of(", ", at);
        const std::string field = parameters.substr(at, next - at);
        if (!field.empty())
            values.push_back(std::atof(field.c_str()));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return values;
}

std::string PclGl2LabelState::take(const PclToken& token, const PictureFrame& frame) {
    const std::string& m = token.mnemonic;
    const std::vector<double> values = gl2Values(token.parameters);
    const int first = values.empty() ? -1 : static_cast<int>(values[0]);
    if (m == "IN") {
        *this = PclGl2LabelState{};
        return {};
    }
    if (m == "SC" || m == "IP" || m == "IR" || m == "IW" || m == "RO")
        return frameInstruction(m, values, frame);
    if (m == "PU" || m == "PA" || m == "PR")
        return penMove(m, values, frame);
    if (m == "FT")
        fSettings.fillType = values.empty() ? std::vector<double>{1} : values;
    else if (m == "TR")
        fSettings.transparent = first != 0;
    else if (m == "MC")
        fSettings.rop = first == 1 && values.size() > 1 ? static_cast<int>(values[1]) : kDefaultRop;
    else if (m == "SP")
        fSettings.penNumber = std::max(first, 0);
    else if (isLabelSetting(m))
        return labelSetting(m, values);
    else if (!changesNoLabel(m))
        return token.text() + " is not painted here";
    return {};
}

void PclGl2LabelState::newFrame() {
    fFrameCorners = true;
    fSettings.window.reset();
}

PagePoint PclGl2LabelState::pen(const PictureFrame& frame) const { return plotterToDevice(fPen, frame); }

void PclGl2LabelState::advancePen(double pixels, const PictureFrame& frame) {
    fPen.x += pixels * kPlotterUnits / frame.dpi;
}

std::optional<PagePoint> PclGl2LabelState::device(PagePoint user, const PictureFrame& frame,
                                                   std::string& refusal) const {
    const std::optional<PagePoint> plotter = toPlotter(user, frame, refusal);
    return plotter ? std::optional<PagePoint>(plotterToDevice(*plotter, frame)) : std::nullopt;
}

PagePoint PclGl2LabelState::plotterOnDevice(PagePoint plotter, const PictureFrame& frame) {
    return plotterToDevice(plotter, frame);
}

std::string PclGl2LabelState::frameInstruction(const std::string& m, const std::vector<double>& values,
                                               const PictureFrame& frame) {
    if (m == "RO")
        return values.empty() || values[0] == 0 ? "" : "a turned GL/2 picture is not painted here";
    if (m == "SC") {
        fScale = values;
        return {};
    }
    if (values.size() != 4 && !values.empty())
        return m + " with " + std::to_string(values.size()) + " parameters is not painted here";
    if (m == "IW") {
        fSettings.window.reset();
        if (values.empty())
            return {};
        std::string refusal;
        const std::optional<PagePoint> a = toPlotter({values[0], values[1]}, frame, refusal);
        const std::optional<PagePoint> b = toPlotter({values[2], values[3]}, frame, refusal);
        if (a && b)
            fSettings.window = boxAround({plotterToDevice(*a, frame), plotterToDevice(*b, frame)});
        return refusal;
    }
    // IP in plotter units, IR in hundredths of the frame.
    const PagePoint size = plotterFrame(frame);
    const auto at = [&](double x, double y) {
        return m == "IP" ? PagePoint{x, y} : PagePoint{size.x * x / 100, size.y * y / 100};
    };
    fFrameCorners = values.empty();
    if (!values.empty()) {
        fP1 = at(values[0], values[1]);
        fP2 = at(values[2], values[3]);
    }
    return {};
}

std::string PclGl2LabelState::penMove(const std::string& m, const std::vector<double>& values,
                                      const PictureFrame& frame) {
    if (m != "PU")
        fRelative = m == "PR";
    if (values.size() % 2)
        return m + " with an odd number of coordinates";
    std::string refusal;
    for (size_t i = 0; i + 1 < values.size() && refusal.empty(); i += 2) {
        const std::optional<PagePoint> to = toPlotter({values[i], values[i + 1]}, frame, refusal);
        const std::optional<PagePoint> from = toPlotter({0, 0}, frame, refusal);
        if (to && from)
            fPen = fRelative ? fPen + (*to - *from) : *to;
    }
    return refusal;
}

std::string PclGl2LabelState::labelSetting(const std::string& m, const std::vector<double>& values) {
    const int first = values.empty() ? -1 : static_cast<int>(values[0]);
    if (m == "FI")
        fSettings.fontId = first;
    else if (m == "SS" || m == "SA")
        fSettings.standardFont = m == "SS";
    else if (m == "LO")
        fSettings.labelOrigin = values.empty() ? 1 : first;
    else if (m == "LM")
        fSettings.twoByte = first == 1;
    else if (m == "TD")
        fSettings.transparentData = first == 1;
    else if (m == "CF")
        fSettings.characterFill = std::max(first, 0);
    else if (!values.empty() && !(values.size() == 2 && values[0] > 0 && values[1] == 0))
        return "a turned label direction is not painted here";
    return {};
}

// Without IP or IR, P1 and P2 are the picture frame's lower left and upper
// right corners.
PagePoint PclGl2LabelState::p1() const { return fFrameCorners ? PagePoint{} : fP1; }

PagePoint PclGl2LabelState::p2(const PictureFrame& frame) const {
    return fFrameCorners ? plotterFrame(frame) : fP2;
}

// SC's point-factor scaling (type 2) puts user (xmin, ymin) at P1, each
// user unit `factor` plotter units on; its anisotropic scaling (type 0)
// spreads the user range over P1 to P2.
std::optional<PagePoint> PclGl2LabelState::toPlotter(PagePoint user, const PictureFrame& frame,
                                                     std::string& refusal) const {
    const std::vector<double>& s = fScale;
    if (s.empty())
        return user;
    if (s.size() == 5 && s[4] == 2)
        return p1() + PagePoint{(user.x - s[0]) * s[1], (user.y - s[2]) * s[3]};
    if ((s.size() == 4 || (s.size() == 5 && s[4] == 0)) && s[1] != s[0] && s[3] != s[2]) {
        const PagePoint from = p1(), to = p2(frame);
        return PagePoint{from.x + (user.x - s[0]) * (to.x - from.x) / (s[1] - s[0]),
                         from.y + (user.y - s[2]) * (to.y - from.y) / (s[3] - s[2])};
    }
    refusal = "GL/2 scaling SC with " + std::to_string(s.size()) + " parameters is not painted here";
    return std::nullopt;
}
