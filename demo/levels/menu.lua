-- name=menu
-- The main menu: making, choosing and deleting players, and the way into
-- the game.

local ROWS = 6
local panel = nil

local function Names()
  return GetProfileList()
end

local function Refresh()
  local names = Names()
  local current = GetCurrentProfile()
  zr.obj.Set("menu_selected", {visible = false})
  for i = 0, ROWS - 1 do
    local row = "menu_row_" .. i
    zr.obj.Attach(row, "menu_rows")
  end
  for i = 0, ROWS - 1 do
    local row = "menu_row_" .. i
    local name = names[i + 1]
    if name then
      zr.obj.Attach(row, "menu_list")
      zr.obj.Set(row .. "_text", {text = name})
      if name == current then
        zr.obj.Attach("menu_selected", row)
        zr.obj.Set("menu_selected", {visible = true, pos_x = 0, pos_y = 0})
      end
    end
  end
  if #names > 0 and current ~= "za_noprofiles" and current ~= "za_error" then
    zr.obj.Set("menu_status", {text = StringGet("menu_welcome", current, demo.CountDone(), #demo.STEPS)})
  else
    zr.obj.Set("menu_status", {text = StringGet("menu_no_profile")})
  end
end

local function Select(name)
  SetCurrentProfile(name)
  -- A new player has no save yet: nothing of the last one's game is kept.
  if not LoadCurrentProfile() or type(za_global.progress) ~= "table" then
    za_global = {progress = {}}
  end
  Refresh()
end

function public.Start()
  zr.obj.Attach("menu_scene", "za_level_internal")
  zr.mod.Load("assets/shared/demo")
  demo.BeginLevel(false)
  PlaySoundtrack("assets/sounds/music/theme", true, 1.0)
  Refresh()
  if demo.IsAutoplay() then
    public.StartAutoplay()
  end
end

function public.OnRow(index)
  local name = Names()[index + 1]
  if name then
    PlaySfx("assets/sounds/sfx/click", false, 1.0)
    Select(name)
  end
end

function public.OnNew()
  local name = zr.obj.Get("menu_edit").text or ""
  if za.textedit.Length("menu_edit") == 0 or name == StringGet("menu_name_hint") then
    return
  end
  PlaySfx("assets/sounds/sfx/click", false, 1.0)
  if not AddProfile(name) then
    zr.obj.Set("menu_status", {text = StringGet("menu_name_taken", name)})
    return
  end
  SaveProfiles()
  zr.obj.Set("menu_edit", {text = ""})
  Select(name)
end

function public.OnDelete()
  local current = GetCurrentProfile()
  for _, name in ipairs(Names()) do
    if name == current then
      PlaySfx("assets/sounds/sfx/click", false, 1.0)
      DeleteProfile(name)
      local rest = Names()
      if rest[1] then
        Select(rest[1])
      else
        Refresh()
      end
      return
    end
  end
end

function public.OnPlay()
  local current = GetCurrentProfile()
  if current == "za_noprofiles" or current == "za_error" then
    return
  end
  PlaySfx("assets/sounds/sfx/click", false, 1.0)
  SwitchLevel("assets/levels/room1", "room1.Start()")
end

function public.OnExtras()
  PlaySfx("assets/sounds/sfx/click", false, 1.0)
  SwitchLevel("assets/levels/extras", "extras.Start()")
end

-- The guide's contents and its first chapter's first page.
function public.GuideText()
  local guide = GetStrategyGuide("assets/guide/guide.xml")
  if not guide then return "" end
  local lines = {guide.toc.header or ""}
  for i, title in ipairs(guide.toc.chapters or {}) do
    lines[#lines + 1] = i .. ". " .. title
  end
  local chapter = guide.chapters[1]
  if chapter and chapter.pages[1] then
    lines[#lines + 1] = ""
    lines[#lines + 1] = StringGet("guide_page", chapter.header, 1, #chapter.pages)
    lines[#lines + 1] = (chapter.pages[1].text:gsub("&nl&", "\n"))
  end
  return table.concat(lines, "\n")
end

function public.OnQuit()
  SaveSettings()
  Quit()
end

-- The simple panels; nil closes the one that is open.
function public.OnPanel(which)
  panel = which
  zr.obj.Set("menu_panel", {visible = which ~= nil, input = which ~= nil})
  local settings = which == "settings"
  zr.obj.Set("menu_panel_action", {visible = settings, input = settings})
  zr.obj.Set("menu_panel_action_text", {visible = settings})
  if not which then return end
  PlaySfx("assets/sounds/sfx/click", false, 1.0)
  local body = ""
  if settings then
    body = StringGet("settings_music", math.floor(GetSoundVolume("soundtrack") * 100 + 0.5)) .. "\n" ..
           StringGet("settings_fullscreen", tostring(GetFullScreen()))
  elseif which == "guide" then
    body = public.GuideText()
  end
  zr.obj.Set("menu_panel_title", {text = StringGet(which .. "_title")})
  zr.obj.Set("menu_panel_body", {text = body})
end

-- The music a step quieter; the settings are saved at once, so they persist.
function public.OnQuieter()
  local volume = math.max(0, math.floor(GetSoundVolume("soundtrack") * 10 + 0.5) - 1) / 10
  SetSoundVolume("soundtrack", volume)
  SaveSettings()
  public.OnPanel("settings")
end

-- Unattended runs. The first makes a player, plays and comes back here;
-- then a cheater uses the cheat aids and is deleted. The second run
-- continues the saved player and checks the progress came back.
local RUN_NAME = "Ann"
local CHEATER = "cheater"
local SCREENSHOT_KEY = 83

function public.OnCheatKey(_, t)
  if t.key == SCREENSHOT_KEY then
    zr.msg.Send("Event_Level_CheaterSaveScreenshot", {})
  end
end

local function HasName(name)
  for _, n in ipairs(Names()) do
    if n == name then return true end
  end
  return false
end

local function RowY(index, count)
  return (200 - count * 40) / 2 + 270 + 20 + index * 40
end

function public.StartAutoplay()
  if not demo_run then
    zr.dbg.SetFixedDT(1 / 20)
    demo_run = HasName(RUN_NAME) and "second" or "first"
    demo_phase = "start"
  end
  local C = demo.Click
  if demo_run == "first" and demo_phase == "start" then
    demo_phase = "played"
    demo.Autoplay({
      function() C(780, 330) return 0.5 end,
      function() C(512, 504) return 0.3 end,
      function() C(512, 594) return 0.3 end,
      function() C(300, 520) demo.Type(RUN_NAME) return 0.3 end,
      function() C(170, 590) return 0.5 end,
      function() zr.dbg.Screenshot("save/autoplay_menu") return 0.1 end,
      function()
        if GetCurrentProfile() ~= RUN_NAME then demo.Fail("the new player is not current") end
        C(430, 590) return 1
      end,
    })
  elseif demo_run == "first" and demo_phase == "played" then
    demo_phase = "done"
    zr.msg.Subscribe("Event_Cheater_KeyPressed", menu.OnCheatKey)
    demo.Autoplay({
      function() C(300, 520) demo.Type(CHEATER) return 0.3 end,
      function() C(170, 590) return 0.5 end,
      function()
        if GetCurrentProfile() ~= CHEATER then demo.Fail("the cheater is not current") end
        if demo.CountDone() ~= 0 then demo.Fail("the new cheater has another player's progress") end
        demo.Key(9) return 0.3
      end,
      -- The highlight stays on: the screenshot shows it over the menu.
      function() demo.Key(SCREENSHOT_KEY) return 0.5 end,
      function() C(300, 590) return 0.5 end,
      function()
        if HasName(CHEATER) then demo.Fail("the cheater was not deleted") end
        if GetCurrentProfile() ~= RUN_NAME then C(300, RowY(0, 1)) end
        return 0.3
      end,
      function() C(780, 540) return 1 end,
    })
  elseif demo_run == "second" and demo_phase == "start" then
    demo_phase = "extras"
    demo.Autoplay({
      function()
        if GetCurrentProfile() ~= RUN_NAME then C(300, RowY(0, #Names())) end
        return 0.3
      end,
      function()
        if math.abs(GetSoundVolume("soundtrack") - 0.5) > 0.001 then
          demo.Fail("the music volume set in the first run did not persist")
        end
        if demo.CountDone() ~= #demo.STEPS then
          demo.Fail("the saved progress did not come back: " .. demo.CountDone() .. " steps")
        end
        C(780, 470) return 0.5
      end,
      function()
        if not string.find(zr.obj.Get("menu_panel_body").text or "", "The garden", 1, true) then
          demo.Fail("the strategy guide was not shown")
        end
        C(512, 594) return 0.3
      end,
      function() C(780, 400) return 1 end,
    })
  elseif demo_run == "second" and demo_phase == "extras" then
    demo_phase = "played"
    demo.Autoplay({
      function() C(430, 590) return 1 end,
    })
  elseif demo_run == "second" then
    demo.Autoplay({
      function() C(780, 540) return 1 end,
    })
  end
end
