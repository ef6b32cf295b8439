// Gathers the generated files and writes them into the program's folders.
#include "assets/resource_set.h"

#include "assets/hud_images.h"
#include "assets/land.h"
#include "assets/meshes.h"
#include "assets/png_encode.h"
#include "assets/resource_names.h"
#include "assets/textures.h"
#include "assets/x_writer.h"
#include "base/bounded_file.h"
#include "base/file_replace.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace assets {

std::string StartScenarioText() {
  return R"(-- System.vts: the start scenario. It keeps a trip panel at the top right of the screen: the
-- speed of model 0, the distance it has driven and the time it has run since the last start or
-- reset. The mode key (F1) switches the speed between km/h and m/s.

local showKmh = true
local trip = 0
local lastX, lastZ = 0, 0

-- A move longer than this in one frame is a warp or a placement, not driving.
local kLongestStep = 5

-- A model standing on the land is not perfectly still: the world's solver moves its chips by
-- millimetres every frame, and over minutes the model wanders a few decimetres to and fro. Such
-- wandering is not driving: the trip counts a move once the model is this far from the place where
-- it was last counted (across the land: a fall adds nothing), and the speed shows 0 while the model has
-- stayed that close for a second.
local kRestRadius = 0.5
local kRestFrames = 30
local countedX, countedY, countedZ = 0, 0, 0
local stillFrames = 0

-- The panel's first text line. Scenario line n is drawn at the top right, 15 (n + 1) + 30 pixels down;
-- above line 8 the HUD writes its own texts there: the course name, the replay time and REC/PLAY
-- (45 to 65 pixels down), the course timer and its result code (down to about 145).
local kPanelLine = 8

-- The model's ticks when the panel last looked: they go up by one in a running frame and stay in a
-- paused one. Any other change set the model's clock anew (a loaded log or a replay starts at its own
-- recorded start): the trip starts there too, so that trip and time cover the same run.
local lastTicks = 0

local function StartTrip()
  trip = 0
  lastX, lastZ = _X(0), _Z(0)
  countedX, countedY, countedZ = lastX, _Y(0), lastZ
  stillFrames = 0
  lastTicks = _TICKS()
end

function OnInit()
  StartTrip()
end

function OnReset()
  StartTrip()
end

function OnMode()
  showKmh = not showKmh
end

local function Distance(x1, z1, x2, z2)
  return math.sqrt((x1 - x2) ^ 2 + (z1 - z2) ^ 2)
end

function OnFrame()
  local ticks = _TICKS()
  if ticks ~= lastTicks and ticks ~= lastTicks + 1 then
    StartTrip()
  end
  lastTicks = ticks
  local x, y, z = _X(0), _Y(0), _Z(0)
  if Distance(x, z, lastX, lastZ) >= kLongestStep then
    countedX, countedY, countedZ = x, y, z
  end
  lastX, lastZ = x, z
  if math.sqrt((x - countedX) ^ 2 + (y - countedY) ^ 2 + (z - countedZ) ^ 2) >= kRestRadius then
    trip = trip + Distance(x, z, countedX, countedZ)
    countedX, countedY, countedZ = x, y, z
    stillFrames = 0
  else
    stillFrames = stillFrames + 1
  end

  local speed = 0
  if stillFrames < kRestFrames then
    speed = math.sqrt(_VX(0) ^ 2 + _VY(0) ^ 2 + _VZ(0) ^ 2)
  end
  if showKmh then
    out(kPanelLine, "Speed ", speed * 3.6, " km/h")
  else
    out(kPanelLine, "Speed ", speed, " m/s")
  end
  out(kPanelLine + 1, "Trip ", trip, " m")
  out(kPanelLine + 2, "Time ", _TICKS() / 30, " s")
end
)";
}

// The order is the meshes and sky as BuildMeshes returns them, the land, textures, HUD pictures,
// splash, icon and scenario; meshes and land go through the X writer, pictures through the PNG
// encoder, the scenario as plain text.
std::vector<ResourceFile> BuildResourceSet() {
  std::vector<ResourceFile> files;
  // The sky mesh comes from BuildMeshes after the 35 table meshes, so it needs no line of its own.
  for (const NamedMesh& m : BuildMeshes()) files.push_back({m.fileName, WriteXFile(m.mesh)});
  files.push_back({std::string(kLandFileName), WriteXFile(BuildLand())});
  for (const NamedImage& t : BuildTextures()) files.push_back({t.fileName, EncodePng(t.image)});
  for (const NamedImage& h : BuildHudImages()) files.push_back({h.fileName, EncodePng(h.image)});
  files.push_back({std::string(kSplashFileName), EncodePng(BuildSplash())});
  files.push_back({std::string(kIconFileName), EncodePng(BuildIcon())});
  files.push_back({std::string(kStartScenarioFileName), StartScenarioText()});
  return files;
}

bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes) {
  // A file larger than the new bytes differs from them without being read to its end.
  std::string old;
  // Any read result other than kOk, such as a missing file, falls through to a write, as do
  // differing bytes.
  if (ReadFileBounded(path, bytes.size(), old) == FileRead::kOk && old == bytes) return false;
  // Written beside the target and renamed, so that a reader never sees half a file.
  if (ReplaceFile(path, bytes) != FileWrite::kOk) throw std::runtime_error("cannot write " + path.string());
  return true;
}

int WriteResourceFolders(const std::filesystem::path& binDir, const std::filesystem::path& startModel) {
  const std::filesystem::path resources = binDir / "Resources";
  // create_directories does nothing for folders that already exist, so repeated runs pass here;
  // Data is made but nothing is written into it.
  std::filesystem::create_directories(resources);
  std::filesystem::create_directories(binDir / "Data");
  int written = 0;
  // Each write adds one to the count, so an unchanged folder returns 0.
  for (const ResourceFile& f : BuildResourceSet()) written += WriteIfChanged(resources / f.name, f.bytes) ? 1 : 0;
  // An empty path skips the copy, and a start model already in Resources stays as it is.
  if (!startModel.empty()) {
    std::ifstream in(startModel, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + startModel.string());
    // The whole file is read in binary mode, so line endings are copied byte for byte and the
    // comparison sees the exact contents.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stored under kStartModelFileName whatever the source file is called.
    written += WriteIfChanged(resources / kStartModelFileName, bytes) ? 1 : 0;
  }
  return written;
}

}  // namespace assets
