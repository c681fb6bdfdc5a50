// Builders of the medium for a custom paper size: the size, the printer's
// unprintable margins and a resolution give a GMedia with its printable
// area, in dots, at one orientation. The margins come from the margin pool
// of the configuration (attribute 959, micrometres, one set per orientation);
// without a pool, from the margin settings (attribute 331 holding 332 to
// 335: left, top, right, bottom in 1/10000 inch); without either, the whole
// paper is printable.
//
// Every builder answers a new medium that the caller owns, with object id
// 190, the size's name, and the size's code as paper code. Lengths that do
// not fit the medium's 16-bit fields are clamped, and margins that leave no
// room leave a printable size of 0, never a negative one.
#pragma once

#include "framework/device/custom_media_size.h"
#include "framework/device/media.h"

#include <memory>

/// The medium at the given resolutions (dots per inch) and orientation
/// (degrees). At 90 and 270 degrees the paper's width and height swap; the
/// margin pool's set for that orientation is taken as it is. At any other
/// orientation than 0, 90, 180 and 270 a margin pool gives no margins.
std::unique_ptr<GMedia> makeCustomMedia(const GCustomMediaSize& size, const MPersistent& configuration,
                                        WORD xResolution, WORD yResolution, LONG orientation);

/// The medium at the job's resolution (attributes 323 and 324 in the
/// resolution settings 249) and orientation (attribute 265); null when the
/// job settings lack one of them.
std::unique_ptr<GMedia> makeCustomMediaForJob(const GCustomMediaSize& size, const MPersistent& jobSettings,
                                              const MPersistent& configuration);

/// The medium at the given resolutions and the job's orientation (attribute
/// 265); null when the job settings lack it.
std::unique_ptr<GMedia> makeCustomMediaWithResolution(const GCustomMediaSize& size, const MPersistent& jobSettings,
                                                      const MPersistent& configuration, WORD xResolution,
                                                      WORD yResolution);
