-- name=room1
-- The hall. The key flies into the inventory; dragged from there onto the
-- door it opens it. The torn picture opens a jigsaw; mended, it drops the
-- gem, which flies to the task panel.

for i = 0, 3 do
  za.LoadMask("assets/puzzle/mask_" .. i)
end

local SLOT = {x = 312, y = 713}
-- Where each piece's centre lies when the picture is whole: the pieces with
-- tabs are 20 pixels wider or taller than their quarter of the picture.
local PIECE_HOME = {{824, 166}, {942, 166}, {824, 284}, {942, 284}}
local placed = {}
-- Each lifted piece is drawn above the others; a placed piece goes below
-- every loose one (the board is 0, a loose piece starts at 2), so one left
-- in its cell stays in sight.
local top_z = 10
local PLACED_Z = 1
-- Where each piece was lifted from, for a drop where no drag could reach it.
local lifted_from = {}
local SCREEN = {w = 1024, h = 768}

local function ShowState()
  local key_taken = demo.IsDone("key")
  local door_open = demo.IsDone("door")
  zr.obj.Set("room1_door_closed", {visible = not door_open, input = not door_open})
  zr.obj.Set("room1_door_open", {visible = door_open, input = door_open})
  -- The picture on the wall is torn until the jigsaw is done.
  zr.obj.Set("room1_painting", {res = demo.IsDone("puzzle") and "assets/puzzle/picture" or "assets/puzzle/torn"})
  local gem_shown = demo.IsDone("puzzle") and not demo.IsDone("gem")
  zr.obj.Set("room1_gem", {visible = gem_shown, input = gem_shown})
  if door_open then
    zr.obj.Set("room1_key", {visible = false, input = false})
  elseif key_taken then
    public.PutKeyInSlot()
  end
end

function public.Start()
  zr.obj.Attach("room1_scene", "za_level_internal")
  zr.mod.Load("assets/shared/demo")
  demo.BeginLevel(true)
  demo.SetTitle("room1_title")
  demo.hint_target = public.HintTarget
  PlayEnv("assets/sounds/ambience/wind", true, 1.0)
  ShowState()
  public.StartAutoplay()
end

function public.HintTarget()
  if not demo.IsDone("key") then return "room1_key" end
  if not demo.IsDone("puzzle") then return "room1_painting" end
  if not demo.IsDone("gem") then return "room1_gem" end
  if not demo.IsDone("door") then return "room1_door_closed" end
  return "room1_door_open"
end

-- The key.

function public.OnKey()
  if demo.IsDone("key") then return end
  demo.Done("key")
  PlaySfx("assets/sounds/sfx/pickup", false)
  -- A copy flies and fades out as it reaches the slot, where the key itself
  -- grows into view (the flight's end does that to its target), so the key
  -- is never out of sight.
  zr.obj.Clone("room1_key", "_flying", 0, "room1_scene")
  zr.obj.Set("room1_key_flying", {input = false})
  public.PutKeyInSlot()
  zr.obj.Set("room1_key", {input = false, drag = false, alp = 0, scale_x = 0, scale_y = 0})
  zr.msg.Send("Command_Transporter_MoveObject", {obj_name = "room1_key_flying", toobj_name = "room1_key",
      type = Trans_SceneToInventory, end_trig = "room1.OnKeyArrived()"})
end

function public.OnKeyArrived()
  zr.obj.Delete("room1_key_flying")
  public.PutKeyInSlot()
end

function public.PutKeyInSlot()
  zr.obj.Attach("room1_key", "hud_slot_0")
  zr.obj.Set("room1_key", {pos_x = 0, pos_y = 0, scale_x = 1, scale_y = 1, alp = 1, ang = 0,
      visible = true, input = true, drag = true, realdrag = true})
end

-- Dropped: where the pointer let go decides, so the key is put there for
-- the test and goes back to its slot if the door is not under it.
function public.OnKeyDrop()
  local at = GetGameCursorPos()
  zr.obj.Set("room1_key", {pos_x = at[1] - SLOT.x, pos_y = at[2] - SLOT.y})
  if not demo.IsDone("door") and ApplyObj("room1_key", "room1_door_closed") then
    demo.Done("door")
    PlaySfx("assets/sounds/sfx/door", false)
    demo.Say(StringGet("room1_door_opens"))
    zr.obj.Set("room1_key", {visible = false, input = false, drag = false})
    ShowState()
    return
  end
  zr.obj.Set("room1_key", {pos_x = 0, pos_y = 0})
end

function public.OnDoor()
  PlaySfx("assets/sounds/sfx/click", false)
  demo.Say(StringGet("room1_locked"))
end

function public.OnDoorway()
  demo.Done("garden")
  SwitchLevel("assets/levels/room2", "room2.Start()")
end

-- The jigsaw.

function public.OnPainting()
  if demo.IsDone("puzzle") then return end
  zr.obj.Set("room1_puzzle", {visible = true, input = true})
end

function public.OnPieceLift(index)
  local piece = "room1_piece_" .. index
  local at = zr.obj.Get(piece)
  lifted_from[index] = {at.pos_x, at.pos_y}
  top_z = top_z + 1
  zr.obj.Set(piece, {pos_z = top_z})
end

-- Whether a piece let go at the point could be lifted there again: on the
-- screen, and not under the interface, which takes the pointer above the
-- level (a spot at the point against each of its objects that take input).
local function Reachable(x, y)
  if x < 0 or y < 0 or x >= SCREEN.w or y >= SCREEN.h then return false end
  zr.obj.Set("room1_drop_spot", {pos_x = x, pos_y = y})
  for _, name in ipairs(zr.obj.GetRelations("demo_hud").childs or {}) do
    local shown = zr.obj.Get(name)
    if shown.visible and shown.input and zr.obj.Intersect("room1_drop_spot", name) then return false end
  end
  return true
end

function public.OnPieceDrop(index)
  local at = GetGameCursorPos()
  local home = PIECE_HOME[index + 1]
  local piece = "room1_piece_" .. index
  local dx, dy = at[1] - home[1], at[2] - home[2]
  if dx * dx + dy * dy < 40 * 40 then
    zr.obj.Set(piece, {pos_x = home[1], pos_y = home[2], pos_z = PLACED_Z, drag = false, input = false})
    placed[index] = true
    PlaySfx("assets/sounds/sfx/click", false)
  elseif Reachable(at[1], at[2]) then
    zr.obj.Set(piece, {pos_x = at[1], pos_y = at[2]})
  else
    local from = lifted_from[index]
    zr.obj.Set(piece, {pos_x = from[1], pos_y = from[2]})
  end
  for i = 0, 3 do
    if not placed[i] then return end
  end
  demo.Done("puzzle")
  zr.obj.Set("room1_puzzle_timer", {time = 1.5, playing = true})
end

function public.OnPuzzleShown()
  zr.obj.Set("room1_puzzle", {visible = false, input = false})
  demo.Say(StringGet("room1_puzzle_done"))
  ShowState()
end

function public.OnGem()
  if demo.IsDone("gem") then return end
  demo.Done("gem")
  demo.Say("")
  PlaySfx("assets/sounds/sfx/pickup", false)
  zr.obj.Set("room1_gem", {input = false})
  zr.msg.Send("Command_Transporter_MoveObject", {obj_name = "room1_gem", toobj_name = "hud_task_gem_spot",
      type = Trans_SceneToTaskPanel, end_trig = "room1.OnGemArrived()"})
end

function public.OnGemArrived()
  zr.obj.Set("room1_gem", {visible = false})
  demo.ShowTasks()
end

-- Where a piece lies now.
local function PieceAt(index)
  local piece = zr.obj.Get("room1_piece_" .. index)
  return piece.pos_x, piece.pos_y
end

-- The key, or what flies in its place, is seen: not faded out.
local function KeyInSight()
  for _, name in ipairs({"room1_key", "room1_key_flying"}) do
    local key = zr.obj.Get(name)
    if key and key.visible and (key.alp or 0) >= 0.15 then return true end
  end
  return false
end

-- The cheater's aids, here where no text field takes the keys: Tab tints
-- what takes the mouse and S saves a screenshot of it (demo_autoplay reads
-- its pixels); then back to the menu.
local function CheaterSteps()
  local shots = 0
  local function OnShot() shots = shots + 1 end
  zr.msg.Subscribe("Event_Level_ScreenshotSaved", OnShot)
  return {
    function() demo.Key(9) return 0.3 end,
    -- The tint stays on for the screenshot.
    function() demo.Key(demo.SCREENSHOT_KEY) return 0.5 end,
    function()
      zr.msg.Unsubscribe("Event_Level_ScreenshotSaved", OnShot)
      if shots ~= 1 then demo.Fail("the cheater's S saved " .. shots .. " screenshots, not one") end
      demo.Click(70, 30) return 1
    end,
  }
end

-- Unattended runs: the first plays the room through; coming back from the
-- garden, and in the second run, it checks the door and goes to the menu.
-- The first run's cheater only uses the aids here.
function public.StartAutoplay()
  local C = demo.Click
  if not demo.IsAutoplay() then return end
  if demo_phase == "cheater" then
    demo.Autoplay(CheaterSteps())
  elseif demo_run == "first" and not demo.IsDone("door") then
    local steps = {function() C(260, 480) return 0.05 end}
    local function Add(list)
      for _, step in ipairs(list) do steps[#steps + 1] = step end
    end
    -- Every frame (an unattended run's is 1/20 s) until the key rests in its slot.
    local key_lost = false
    local lifted_at = nil
    for _ = 1, 30 do
      steps[#steps + 1] = function()
        if not KeyInSight() and not key_lost then
          key_lost = true
          demo.Fail("the key is out of sight for a moment on its way into the inventory")
        end
        return 0.05
      end
    end
    Add({
      function()
        if zr.obj.GetRelations("room1_key").parent ~= "hud_slot_0" then demo.Fail("the key is not in its slot") end
        C(960, 600) return 2.4
      end,
      function() C(440, 230) return 0.4 end,
      function()
        for i = 0, 3 do
          if zr.obj.Intersect("room1_piece_" .. i, "room1_window") then
            demo.Fail("the loose jigsaw piece " .. i .. " lies over the window")
          end
        end
        zr.dbg.Screenshot("save/autoplay_puzzle") return 0.1
      end,
      -- Let go over the inventory bar, which takes the pointer above the
      -- level, a piece goes back to where it was lifted (and is lifted
      -- from there again below).
      function()
        local x, y = PieceAt(2)
        lifted_at = {x, y}
        demo.Drag(x, y, 700, 713) return 0.3
      end,
      function()
        local x, y = PieceAt(2)
        if x ~= lifted_at[1] or y ~= lifted_at[2] then
          demo.Fail("a piece let go over the inventory bar lies under it at " .. x .. ", " .. y ..
                    ", not back at " .. lifted_at[1] .. ", " .. lifted_at[2])
        end
        return 0.1
      end,
      -- Lifted, the second piece is drawn above the first (dragged over it).
      function()
        local x0, y0 = PieceAt(0)
        local x1, y1 = PieceAt(1)
        demo.Drag(x1, y1, x0 + 20, y0) return 0.3
      end,
      function()
        local lifted = zr.obj.Get("room1_piece_1")
        if (lifted.pos_z or 0) <= (zr.obj.Get("room1_piece_0").pos_z or 0) then
          demo.Fail("the dragged piece was not raised above the others")
        end
        -- Into the first piece's cell, which is not its own.
        local x1, y1 = PieceAt(1)
        demo.Drag(x1, y1, PIECE_HOME[1][1], PIECE_HOME[1][2]) return 0.3
      end,
      function()
        local x0, y0 = PieceAt(0)
        demo.Drag(x0, y0, PIECE_HOME[1][1], PIECE_HOME[1][2]) return 0.3
      end,
      function()
        -- Placed over it, the first piece leaves the loose one in sight.
        if not (zr.obj.Get("room1_piece_1").pos_z > zr.obj.Get("room1_piece_0").pos_z) then
          demo.Fail("a piece dropped in another's cell hides under that one once it is placed")
        end
        demo.Drag(PIECE_HOME[1][1], PIECE_HOME[1][2], PIECE_HOME[2][1], PIECE_HOME[2][2]) return 0.3
      end,
    })
    for i = 3, 4 do
      steps[#steps + 1] = function()
        local x, y = PieceAt(i - 1)
        demo.Drag(x, y, PIECE_HOME[i][1], PIECE_HOME[i][2]) return 0.3
      end
    end
    -- The mended jigsaw, still on its board: demo_autoplay looks for holes.
    steps[#steps + 1] = function()
      if not demo.IsDone("puzzle") then demo.Fail("the jigsaw was not solved") end
      zr.dbg.Screenshot("save/autoplay_jigsaw")
      return 1.6
    end
    steps[#steps + 1] = function()
      if zr.obj.Get("room1_puzzle").visible then demo.Fail("the mended jigsaw stays on the wall") end
      if zr.obj.Get("room1_painting").res ~= "assets/puzzle/picture" then
        demo.Fail("the picture on the wall is still torn after the jigsaw")
      end
      C(400, 478) return 2.4
    end
    steps[#steps + 1] = function()
      if not demo.IsDone("gem") then demo.Fail("the gem was not picked up") end
      demo.Drag(SLOT.x, SLOT.y, 640, 400) return 0.5
    end
    steps[#steps + 1] = function()
      if not demo.IsDone("door") then demo.Fail("the door did not open") end
      if zr.obj.Intersect("hud_message", "room1_table") then demo.Fail("the status line crosses the table") end
      zr.dbg.Screenshot("save/autoplay_hall")
      C(640, 400) return 1
    end
    demo.Autoplay(steps)
  else
    demo.Autoplay({
      function()
        if not zr.obj.Get("room1_door_open").visible then demo.Fail("the door is shut again") end
        C(70, 30) return 1
      end,
    })
  end
end
