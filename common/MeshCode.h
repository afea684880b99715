// The standard regional mesh codes of Japan: the south-west corner of a first-order (4
// digits), second-order (6 digits) or third-order (8 digits) cell in longitude/latitude
// degrees.
//
// First order: pp qq, pp = floor(latitude * 1.5), qq = floor(longitude) - 100; cells of 40'
// of latitude by 1 degree of longitude. Second order appends r s (row and column 0-7 of 5'
// by 7.5'), third order u v (row and column 0-9 of 30" by 45"). Rows count northward,
// columns eastward. Only the code's range is checked: a digit of 8 or 9 in a second-order
// row or column is taken as it stands and gives a corner outside its first-order cell.
// Outputs are written only when the function returns true.
#pragma once

// Codes 3000 to 7000.
bool Mesh1ToLatLon(int code, double& outLat, double& outLon);
// Codes 300000 to 700000; a first-order code 3001 to 6999 stands for its first
// second-order cell (5339 as 533900).
bool Mesh2ToLatLon(int code, double& outLat, double& outLon);
// Codes 30000000 to 70000000.
bool Mesh3ToLatLon(int code, double& outLat, double& outLon);
