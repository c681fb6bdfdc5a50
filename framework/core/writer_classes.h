// The class numbers of the page-description writers. The writers' own
// classes take their numbers from here, and so do the layers that recognise
// a writer by its number but may not include its class: the framework under
// the writer base, the writer base's neighbours under the writers.
#pragma once

#include "platform/toolsh/collectable.h"

namespace writerclass {

/// `GPdl`, the base every writer is a kind of.
constexpr RWClassID kPdl = 765;
/// `GLynxel`, the PCL XL writer.
constexpr RWClassID kLynxel = 767;
/// `GPcl5e`, the PCL 5e writer.
constexpr RWClassID kPcl5e = 788;

}  // namespace writerclass
