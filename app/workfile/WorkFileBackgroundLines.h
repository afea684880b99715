// The work-file lines of the backgrounds whose managers keep plain lists: the DXF drawings
// and the groups of the vector order, and the raster images of every kind with the display
// record of their kind or their own.
//
// DXF drawings: "DxfFile=path,zone,tokyo,unit" (unit 0 metre, 1 centimetre, 2 millimetre,
// -1 a drawing opened unscaled), then "DxfDisp=" layer, line and text flags (circles and
// arcs follow the line flags), line colour and style, the label style in the settings
// order, the shape scale range switch, maximum and minimum.
// Groups of the vector order, after their members: "ShpGroup=" or "dxfGroup=" name, member
// count, 1 when the panel item is expanded.
// Images: per image "ImageJmcFile", "ImageGsiFile" or "ImageGsiFile2" (relief, map-viewer,
// tile images), "ImageKmlFile" once per KML file, each kind then its shared record
// ("ImageJmcDisp" ... "ImageKmlDisp": stretch mode, lightening, opacity, frame, multiply,
// scale range switch, maximum, minimum); the normalised and placed images each with their
// own record after their path ("ImageNrmFile" / "ImageNrmDisp"; "ImageMapFile", or
// "ImageMapXyFile=path,zone" for one placed in a plane zone, / "ImageMapDisp": flags,
// frame, lightening, opacity, colour change, colour, stretch mode, multiply, position
// locked, scale range switch, maximum, minimum), and their groups after their members
// ("ImageNrmGroup", "ImageMapGroup").
#pragma once

#include <string>
#include <vector>

class KivData;
class RasterImageManager;

// The two lines of a DXF background.
void WriteDxfBackgroundLines(const KivData& dxf, const std::string& workFile, std::vector<std::string>& lines);
// The line of a group of shapefile (31) or DXF (32) backgrounds; none for an empty group.
void WriteVectorGroupLine(const KivData& group, std::vector<std::string>& lines);
// Every line of one raster image kind's list, in list order.
void WriteImageLines(const RasterImageManager& images, const std::string& workFile, std::vector<std::string>& lines);
// The lines of one entry of the raster order that is a layer: a normalised or placed image
// with its own record, or the line of a group of them (written after its members).
void WriteImageEntryLines(const KivData& layer, const std::string& workFile, std::vector<std::string>& lines);
