// Any bytes saved as a .png file and loaded as a picture.

#include "fuzz/PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::LoadAsPictureFile(data, size, ".png");
    return 0;
}
