// The print commands of the map view: the print settings, the print range, printing and its
// preview through the program's printer; the view's side of the print job (PrintSource: the
// map, the floating windows over it, the labels placed for the print extent); the picture of
// the window for the hard copy; and the tools that draw and move the print range. The pages
// themselves are composed by the view's PrintJob.
#pragma once

#include <QImage>

#include <memory>

#include "app/view/ViewCommandHost.h"
#include "furniture/PrintJob.h"

class CKivView;
class QWidget;

namespace viewcmd {

// "印刷(&P)": the print settings dialog.
inline constexpr int kPrintSettingsCommand = 32777;
// "印刷範囲": the print range dialog.
inline constexpr int kPrintRangeCommand = 32778;
// The print command the settings dialog sends, and "印刷プレビュー(&V)".
inline constexpr int kPrintCommand = 57607;
inline constexpr int kPrintPreviewCommand = 57609;

}  // namespace viewcmd

ViewCommands PrintCommands(CKivView& view);

// What the view's print job asks of the view.
std::unique_ptr<PrintSource> MakeViewPrintSource(CKivView& view);

// The map as the window shows it, composed from the document with the floating windows
// over it (never a grab of the screen). The floating scale bar is there only when asked:
// the screen image shows what the window shows, while a hard copy draws a bar of its own.
enum class ScaleBarInCapture { kLeftOut, kShown };
QImage CaptureScreen(CKivView& view, ScaleBarInCapture scaleBar);
// The capture on a sheet with a frame, a scale bar and the corner coordinates.
QImage ComposeHardCopy(const CKivView& view, const QImage& capture);
// True while map-viewer images lie in the window (prints beyond A3 are refused then).
bool IsWatchizuShown(const CKivView& view);

// The window the print and image dialogs stand over: the main frame (the view's own window
// before it has one).
QWidget* MainWindowOf(CKivView& view);

// The tools of the print range: a rectangle dragged for a new range, and the range moved.
void StartPrintRangeTool(ViewCommandHost& view);
void StartPrintMoveTool(ViewCommandHost& view);
