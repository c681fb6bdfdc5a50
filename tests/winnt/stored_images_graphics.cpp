// Stored images of the graphics state and bundle, the display-list graphics,
// pens, brushes and paints.
#include "tests/winnt/stored_images.h"

std::vector<StoredImage> graphicsImages() {
    return {};
}
