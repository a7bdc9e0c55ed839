// jwhost: drawing an exchange file as SVG. What the host passed to a transform (its
// selected entities and indicated points) is drawn thin in the host's colours; what the
// host would draw from the transform's answer is overlaid thick on a light halo; the rest
// of the drawing, when given, lies faint beneath both.
#pragma once

#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"

namespace jwhost {

struct RenderOptions {
  int width = 800;      // pixels; the height follows the drawing's aspect
  int maxHeight = 800;  // the drawing is scaled down further to stay below this
  int margin = 24;      // pixels around the drawing
  std::string title;    // first line of the legend; empty for none
  bool passedErased = false;  // the answer erases what was passed ("hd"): drawn grey, dashed
  std::vector<std::string> shown;  // what the user is shown after the run, for the legend
  // The drawing's entities that were not passed (nullptr, or none: the picture is as
  // without), drawn light grey and thin beneath the rest. The view then frames what was
  // passed and the answer with room around them: half their larger side (at least a
  // twentieth of the whole drawing's), doubled until 200 of these entities (or all) lie
  // in view, and kept within the whole drawing. What lies outside the view is left out
  // and counted in the legend.
  const JwwGaibu::TJGdata* rest = nullptr;
};

// Colour of one of the host's colour numbers on a white background, as "#rrggbb":
// 1..9 the host's screen colours, 101..356 the SXF colours; others grey.
std::string HostColor(int col);

// The passed drawing, and the answer read back as a command file (nullptr when there is
// none), as one SVG document. Coordinates are the files' own; y points up.
std::string RenderSvg(const JwwGaibu::TJGdata& passed, const JwwGaibu::TJGdata* answer,
                      const RenderOptions& options = {});

}  // namespace jwhost
