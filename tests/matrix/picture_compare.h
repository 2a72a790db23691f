// Two pictures of a window compared pixel by pixel (ImageMagick), with a picture of where they
// differ.
#pragma once
#include <filesystem>
#include <string>

namespace quorvale::testing {

struct PictureDifference {
  long pixels = -1;  // how many pixels differ clearly; -1 when the pictures could not be compared
  int width = 0;     // the box around them
  int height = 0;
  int x = 0;
  int y = 0;
};

// Compares `a` and `b`; where they differ is drawn into `difference` when it is not empty.
PictureDifference ComparePictures(const std::filesystem::path& a, const std::filesystem::path& b,
                                  const std::filesystem::path& difference = {});

// Whether ImageMagick's tools are there.
bool PictureToolsAvailable();

}  // namespace quorvale::testing
