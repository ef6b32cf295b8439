// Scenario built-ins on the script camera: its eye, target and up vector, the view mode and the field of
// view. What a script stores here is kept as given; the camera guards the matrices it builds from it.
#include "script/builtins/scenario_builtins_functions.h"
#include "script/seam/script_services.h"

void ScenarioSetView(ScenarioCall& call) {
  if (!call.services) return;
  ScriptView view = call.services->GetScriptView();
  view.eye = Vector3(call.Float(0), call.Float(1), call.Float(2));
  view.target = Vector3(call.Float(3), call.Float(4), call.Float(5));
  // The part of world up square to the view direction; a vertical view has none and looks with -z up.
  const Vector3 direction = view.target - view.eye;
  const Vector3 up = direction.Cross(Vector3(0.0f, 1.0f, 0.0f)).Cross(direction);
  view.up = up.x == 0.0f && up.y == 0.0f && up.z == 0.0f ? Vector3(0.0f, 0.0f, -1.0f) : up.NormalizeSafe();
  call.services->SetScriptView(view);
  call.services->SetViewMode(-1);
  call.services->SetCameraDirty(true);
}

void ScenarioSetViewUp(ScenarioCall& call) {
  if (!call.services) return;
  ScriptView view = call.services->GetScriptView();
  view.up = Vector3(call.Float(0), call.Float(1), call.Float(2));
  call.services->SetScriptView(view);
  call.services->SetViewMode(-1);
  call.services->SetCameraDirty(true);
}

void ScenarioGetView(ScenarioCall& call) {
  if (!call.services) return;
  const ScriptView view = call.services->GetScriptView();
  for (float v : {view.eye.x, view.eye.y, view.eye.z, view.target.x, view.target.y, view.target.z}) call.Return(v);
}

void ScenarioSetViewType(ScenarioCall& call) {
  if (call.services) call.services->SetViewMode(call.Index(0));
}

void ScenarioGetViewType(ScenarioCall& call) { call.Return(call.services ? call.services->ViewMode() : 0); }

void ScenarioSetViewZoom(ScenarioCall& call) {
  if (!call.services) return;
  call.services->SetFieldOfView(call.Float(0));
  call.services->SetCameraDirty(true);
}

void ScenarioGetViewZoom(ScenarioCall& call) { call.Return(call.services ? call.services->FieldOfView() : 0.0f); }
