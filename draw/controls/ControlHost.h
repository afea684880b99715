// What the generic controls need of the application around them, behind a narrow interface
// so that they depend on nothing above the drawing floor: the point-mark manager and the
// fill-pattern bitmaps (mark buttons, legend samples, the mark selector), the choice of
// colour dialog (colour buttons), and the document's edit layer (check lists draw its item
// in bold).
//
// The application registers its host once at start-up. Without a host the controls still
// work: marks and patterns are simply not drawn, the standard colour dialog opens, and no
// item is bold.
#pragma once

class FillPatterns;
class MarkManager;

class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // The application's point-mark manager; nullptr before it is made.
  virtual MarkManager* Marks() = 0;
  // The application's fill-pattern bitmaps; nullptr when there are none.
  virtual FillPatterns* Patterns() = 0;
  // True when colour buttons open the extended colour dialog (the environment option).
  virtual bool UseExtendedColourDialog() const = 0;
  // The document's edit layer, compared by identity only; nullptr when there is none.
  virtual const void* EditLayer() const = 0;
};

// The host of the process; none until the application registers one.
void SetControlHost(ControlHost* host);
ControlHost* GetControlHost();

// The host's answers, or the answers without a host.
MarkManager* ControlMarks();
FillPatterns* ControlPatterns();
bool ControlUsesExtendedColourDialog();
const void* ControlEditLayer();
