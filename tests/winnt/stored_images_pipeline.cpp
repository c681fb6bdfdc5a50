// Stored images of commands, stages, writers and the platform classes.
#include "tests/winnt/stored_images.h"

std::vector<StoredImage> pipelineImages() {
    return {};
}
