-- name=demo
-- Shared by every level: the player's progress (kept in "za_global", which
-- the current profile saves), the rooms' interface, and the driver of an
-- unattended run (ZEROVA_AUTOPLAY=1), which plays a list of steps with a
-- fixed time step and synthetic input.

-- The steps of the game, in the order the player does them.
public.STEPS = {"key", "puzzle", "gem", "door", "garden", "chest"}

local steps = nil
local next_step = 1

function public.IsAutoplay()
  return zr.config.GetData("environment.ZEROVA_AUTOPLAY") == "1"
end

-- Every level calls this first: the current profile's progress comes back
-- into "za_global" (a level starts with it empty).
function public.BeginLevel(with_hud)
  if not LoadCurrentProfile() or type(za_global.progress) ~= "table" then
    za_global = {progress = {}}
  end
  -- Loaded once: the cursor list only grows. 0 the arrow, 1 the hand over
  -- what takes clicks.
  if not demo_cursors then
    CursorLoad("assets/cursor/arrow", 2)
    CursorLoad("assets/cursor/hand", 4)
    demo_cursors = true
  end
  public.ShowCursor(0)
  -- The cheater's S saves a screenshot in every level (Tab is the engine's).
  demo_cheat_handler = demo_cheat_handler or function(_, t) demo.OnCheatKey(t.key) end
  zr.msg.Unsubscribe("Event_Cheater_KeyPressed", demo_cheat_handler)
  zr.msg.Subscribe("Event_Cheater_KeyPressed", demo_cheat_handler)
  zr.obj.Attach("demo_root", "za_interface_internal")
  zr.obj.Set("demo_hud", {visible = with_hud, input = with_hud})
  if with_hud then
    public.ShowTasks()
  end
end

function public.IsDone(step)
  return za_global.progress[step] == 1
end

function public.Done(step)
  za_global.progress[step] = 1
  SaveProfiles()
end

function public.CountDone()
  local n = 0
  for _, step in ipairs(public.STEPS) do
    if public.IsDone(step) then n = n + 1 end
  end
  return n
end

function public.ShowTasks()
  for _, task in ipairs({"gem", "chest"}) do
    local done = public.IsDone(task)
    zr.obj.Set("hud_task_" .. task, {alp = done and 0.35 or 1.0})
  end
end

function public.SetTitle(id)
  zr.obj.Set("hud_title", {text = StringGet(id)})
end

-- The status line; a message is cleared after a few seconds, when it no
-- longer holds.
function public.Say(text)
  zr.obj.Set("hud_message", {text = text})
  zr.obj.Set("hud_message_timer", {time = 4, playing = text ~= ""})
end

function public.OnSayTimeout()
  zr.obj.Set("hud_message", {text = ""})
end

public.SCREENSHOT_KEY = 83
function public.OnCheatKey(key)
  if key == public.SCREENSHOT_KEY then
    zr.msg.Send("Event_Level_CheaterSaveScreenshot", {})
  end
end

-- The cursor shown (0 the arrow, 1 the hand), kept for the unattended
-- runs' checks.
public.cursor = 0
function public.ShowCursor(cursor)
  public.cursor = cursor
  SetCursor(cursor)
end

-- Hover feedback: the hand over what takes clicks, and the lit picture of a
-- button under the pointer.
local HOVER = {["assets/menu/button"] = "assets/menu/button_hover"}
local PLAIN = {["assets/menu/button_hover"] = "assets/menu/button"}
function public.Enter(name)
  public.ShowCursor(1)
  local res = zr.obj.Get(name).res
  if HOVER[res] then zr.obj.Set(name, {res = HOVER[res]}) end
end

function public.Leave(name)
  public.ShowCursor(0)
  local res = zr.obj.Get(name).res
  if PLAIN[res] then zr.obj.Set(name, {res = PLAIN[res]}) end
end

function public.ToMenu()
  SwitchLevel("assets/levels/menu", "menu.Start()")
end

-- The hint: a spark flies from the button to what the player should use next.
public.hint_target = nil
function public.OnHint()
  local target = public.hint_target and public.hint_target()
  if not target then return end
  zr.obj.Set("hud_hint_spark", {visible = true, pos_x = 960, pos_y = 600, alp = 1, scale_x = 3, scale_y = 3})
  zr.msg.Send("Command_Transporter_MoveObject", {obj_name = "hud_hint_spark", toobj_name = target,
      type = Trans_HintFly, end_trig = "demo.OnHintArrived()"})
end

function public.OnHintArrived()
  zr.obj.Attach("hud_hint_spark", "demo_hud")
  zr.obj.Set("hud_hint_spark", {visible = false})
end

-- Unattended runs: each level hands over its list of steps, functions that
-- answer how long to wait before the next one.

function public.Click(x, y)
  zr.dbg.FireInputEvent(x, y, 5)
  zr.dbg.FireInputEvent(x, y, 3)
  zr.dbg.FireInputEvent(x, y, 4)
end

function public.Drag(x1, y1, x2, y2)
  zr.dbg.FireInputEvent(x1, y1, 5)
  zr.dbg.FireInputEvent(x1, y1, 3)
  for i = 1, 8 do
    zr.dbg.FireInputEvent(x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8, 5)
  end
  zr.dbg.FireInputEvent(x2, y2, 4)
end

function public.Type(text)
  for _, code in utf8.codes(text) do
    zr.dbg.FireInputEvent(0, 0, 1, 0, code)
  end
end

function public.Key(code)
  zr.dbg.FireInputEvent(0, 0, 0, code)
end

function public.Fail(text)
  DbgTrace("Error: autoplay: " .. text)
  Quit()
end

function public.Autoplay(list)
  if not public.IsAutoplay() then return end
  steps = list
  next_step = 1
  -- Past the level's fade-in.
  zr.obj.Set("demo_autoplay", {time = 0.6, playing = true})
end

function public.Tick()
  local step = steps and steps[next_step]
  if not step then return end
  next_step = next_step + 1
  local wait = step() or 0.3
  zr.obj.Set("demo_autoplay", {time = wait, playing = true})
end
