// Any bytes saved as a .bmp file and loaded as a picture.

#include "fuzz/PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::LoadAsPictureFile(data, size, ".bmp");
    return 0;
}
