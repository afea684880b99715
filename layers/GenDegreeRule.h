// What an import does with objects of a user layer that no reopen would take: the layer's
// coordinates in degrees are held to IsWithinDegrees (common/DegreeRange.h), the rule the
// readers of saved layers apply.
#pragma once

class Gen;

// For an import that has just built layer in degrees: removes every object with a
// coordinate outside degrees together with its attribute row (and a polygon's ring lines
// that no polygon kept uses); the objects after it move up. The number removed.
int DropObjectsOutsideDegrees(Gen& layer);
