// The 640x350 picture shown in the 4:3 shape it had on a monitor, as large
// as the window allows and centred, with black bars on the other sides.
#pragma once

namespace kt {

inline constexpr int PICTURE_W = 640;
inline constexpr int PICTURE_H = 350;

struct Box {
    int x, y, w, h;
    bool operator==(const Box&) const = default;
};

struct PicturePoint {
    int x, y;
    bool operator==(const PicturePoint&) const = default;
};

// Where the picture lies in a window of the given size.
Box picture_box(int window_w, int window_h);

// A window position as a picture pixel; positions on the bars land on the
// nearest edge pixel.
PicturePoint to_picture(const Box& box, int x, int y);

bool inside(const Box& box, int x, int y);

// The window's first size: about 1280x960, smaller in 4:3 steps when the
// display's usable area is smaller.
Box default_window(int usable_w, int usable_h);

}  // namespace kt
