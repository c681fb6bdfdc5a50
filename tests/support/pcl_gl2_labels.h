#pragma once

// GL/2's state as far as labels in PCL soft fonts need it, for the
// test-side page painter: the scaling from user units through plotter units
// to the picture frame, the input window, the pen's place and what labels
// are printed with. Drawing instructions are the business of the GL/2
// drawing (pcl_gl2_drawing.h), which moves the pen through this state.

#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_page_marks.h"

#include <optional>
#include <string>
#include <vector>

/// GL/2 parameters as numbers; a fraction stays one.
std::vector<double> gl2Values(const std::string& parameters);

/// Where GL/2 draws: the picture frame's upper left corner and its size,
/// in device pixels at `dpi`.
struct PictureFrame {
    PagePoint corner;
    PagePoint size;
    double dpi = 300;
};

/// What a label's characters are printed with.
struct LabelSettings {
    int labelOrigin = 1;  // LO; 21 places them as PCL would
    long fontId = -1;     // FI
    bool standardFont = true;
    bool twoByte = false;          // LM 1: two bytes a character
    bool transparentData = false;  // TD 1: control codes print
    int penNumber = 1;
    int characterFill = 0;                // CF; 2 and 3 fill with the fill type
    std::vector<double> fillType{1};      // FT's parameters
    bool transparent = true;              // TR
    int rop = kDefaultRop;                // MC
    std::optional<PageBox> window;        // IW's, on the device
};

class PclGl2LabelState {
public:
    /// Carries out an instruction that places or styles labels (not LB);
    /// answers why it cannot be painted, or "".
    std::string take(const PclToken& token, const PictureFrame& frame);
    /// A new picture frame brings back P1, P2 and the window.
    void newFrame();

    const LabelSettings& settings() const { return fSettings; }
    /// The pen's place on the device.
    PagePoint pen(const PictureFrame& frame) const;
    /// Moves the pen along the plotter's x axis by device pixels.
    void advancePen(double pixels, const PictureFrame& frame);

    /// Whether PR rather than PA was the last to set how pen moves count.
    bool relative() const { return fRelative; }
    /// A point in user units on the device; none, with `refusal` set, when
    /// the scaling is not painted here.
    std::optional<PagePoint> device(PagePoint user, const PictureFrame& frame, std::string& refusal) const;
    /// A point in plotter units on the device.
    static PagePoint plotterOnDevice(PagePoint plotter, const PictureFrame& frame);
    /// A point in user units in plotter units; none, with `refusal` set,
    /// when the scaling is not painted here.
    std::optional<PagePoint> toPlotter(PagePoint user, const PictureFrame& frame, std::string& refusal) const;

private:
    std::string frameInstruction(const std::string& mnemonic, const std::vector<double>& values,
                                 const PictureFrame& frame);
    std::string penMove(const std::string& mnemonic, const std::vector<double>& values, const PictureFrame& frame);
    std::string labelSetting(const std::string& mnemonic, const std::vector<double>& values);
    PagePoint p1() const;
    PagePoint p2(const PictureFrame& frame) const;

    LabelSettings fSettings;
    std::vector<double> fScale;  // SC's parameters; none while not scaling
    bool fFrameCorners = true;   // P1 and P2 at the frame's corners
    PagePoint fP1;               // plotter units from the frame's lower left corner, y up
    PagePoint fP2;
    bool fRelative = false;
    PagePoint fPen;
};
