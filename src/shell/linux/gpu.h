// Whether the machine has a graphics processor the web engine could draw with.
#pragma once

namespace tessel::shell {

// True when the kernel offers a DRM render node (/dev/dri/renderD*). Without one, OpenGL is
// drawn in software (llvmpipe), where the web engine's compositing costs a slower first frame
// and a few hundred megabytes of buffers for nothing the page needs.
bool has_render_node();

}
