// SPDX-License-Identifier: MIT
#pragma once

// The fixed geometry of the course, in twips (1/1440 inch), with the origin at
// the top left of the course, x to the right and y downwards.
namespace CourseLayout {

inline constexpr int tableLeft = 1140;
inline constexpr int tableTop = 990;
inline constexpr int tableWidth = 795;
inline constexpr int tableHeight = 1755;

inline constexpr int shipWidth = 285;
inline constexpr int shipHeight = 255;
inline constexpr int shipStartLeft = 360;
inline constexpr int shipStartTop = 1560;

// The left and top walls lie at 0 and need no field: the ship may move left or
// up only while its edge is greater than the speed.
inline constexpr int rightWallX = 3000;
inline constexpr int bottomWallY = 3630;

inline constexpr int bottomCheckX = 1530;  // Line4, passed in quarter 0
inline constexpr int rightCheckY = 1860;   // Line3, passed in quarter 1
inline constexpr int topCheckX = 1530;     // Line2, passed in quarter 2
inline constexpr int finishLineY = 1860;   // Line1, passed in quarter 3

struct Line {
    int x1, y1, x2, y2;
};

// The drawn lines; the rules read only the values above.
inline constexpr Line Line1{0, 1860, 1170, 1860};     // finish line
inline constexpr Line Line2{1530, 0, 1530, 990};      // top checkpoint
inline constexpr Line Line3{3000, 1860, 1920, 1860};  // right checkpoint
inline constexpr Line Line4{1530, 3630, 1530, 2730};  // bottom checkpoint
inline constexpr Line Line5{30, 3630, 3000, 3630};    // bottom wall
inline constexpr Line Line6{0, 0, 0, 3660};           // left wall
inline constexpr Line Line7{3000, 0, 0, 0};           // top wall
inline constexpr Line Line8{3000, 0, 3000, 3630};     // right wall

}  // namespace CourseLayout
