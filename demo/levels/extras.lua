-- name=extras
-- The extras: everything here plays by itself; the timer counts down the
-- seconds until the clip may be played again.

local seconds = 0
public.subtitles_seen = 0
public.video_ended = false

function public.Start()
  zr.obj.Attach("extras_scene", "za_level_internal")
  zr.mod.Load("assets/shared/demo")
  demo.BeginLevel(false)
  zr.msg.Subscribe("Command_ShowSubtitles", extras.OnSubtitle)
  PlayVoice("assets/sounds/voice/hello", false)
  for _, fx in ipairs({"extras_sparks", "extras_embers", "extras_smoke", "extras_smoke_gm"}) do
    PartSysStart(fx)
  end
  GridPlay("extras_flag", "")
  public.PlayClip()
  if demo.IsAutoplay() then
    local steps = {
      function()
        -- The desktop services; an unattended run's desktop starts no program.
        CopyFileToMyDocs("assets/menu/background.png")
        SetWallpaper("assets/room2/background.jpg")
        SetScreensaver("assets/particles/spark.png")
        OpenBrowser("https://example.org/zerova-demo")
        return 0.2
      end,
      function()
        -- The game layer's queries and messages that no room needs.
        if ConfigGetHintTime("room1", 5) ~= 10 or ConfigGetSkipTime("puzzle", 5) ~= 30 then
          demo.Fail("the configuration's interface times were not read")
        end
        if ConfigGetInventorySize() ~= 6 or ConfigGetProjectVersion() ~= "1.0" then
          demo.Fail("the configuration's inventory size or version was not read")
        end
        if zr.msg.Send("Request_Level_IsLoading", {}).loading ~= 0 then demo.Fail("the extras still load") end
        -- Both come from their binary forms only: no player, no state.
        if not ((zr.obj.Get("extras_show").frame or 0) > 0) then demo.Fail("the \".anm\" animation does not play") end
        if not zr.obj.Get("extras_embers").playing then demo.Fail("the \".prst\" particle system does not play") end
        if not (zr.msg.Send("Request_Application_GetWidht", {}).width > 0) then demo.Fail("no visible width") end
        local scale = zr.msg.Send("Request_Application_Scale", {})
        -- One table: the window's width and height.
        local size = GetScreenSize()
        if math.type(size.w) ~= "integer" or math.type(size.h) ~= "integer" or size.w <= 0 or size.h <= 0 then
          demo.Fail("the screen size is not a width and a height: " .. tostring(size.w) .. " x " .. tostring(size.h))
        end
        DbgTrace(string.format("extras: scale %s, screen %s x %s, app width %s, force fullscreen %s, no sound %s",
                               tostring(scale.scale_x), tostring(size.w), tostring(size.h), tostring(GetAppWidth()),
                               tostring(IsForceFullscreen()), tostring(IsNoSoundDevice())))
        zr.msg.Send("Command_Level_CanShowLoading", {visible = false})
        zr.msg.Send("Command_Application_CleanResource", {})
        PauseLevel(true)
        PauseLevel(false)
        return 1.0
      end,
      -- Two pictures half a second apart: every particle system moves.
      function() zr.dbg.Screenshot("save/autoplay_extras") return 0.5 end,
      function() zr.dbg.Screenshot("save/autoplay_extras_later") return 1.8 end,
      function()
        if public.subtitles_seen < 2 then demo.Fail("the clip's subtitles were not shown") end
        if not public.video_ended then demo.Fail("the clip did not end") end
        return 0.1
      end,
    }
    -- Twelve pictures a quarter of a second apart: demo_autoplay looks for
    -- smoke below the waving figure's feet.
    for i = 1, 12 do
      steps[#steps + 1] = function() zr.dbg.Screenshot("save/autoplay_smoke_" .. i) return 0.25 end
    end
    steps[#steps + 1] = function() demo.Click(70, 30) return 1 end
    demo.Autoplay(steps)
  end
end

function public.PlayClip()
  public.video_ended = false
  VidPlay("extras_video", "extras.OnClipEnd()")
end

function public.OnClipEnd()
  public.video_ended = true
  seconds = 3
  public.OnSecond()
end

function public.OnSecond()
  if seconds <= 0 then
    zr.obj.Set("extras_countdown", {text = ""})
    public.PlayClip()
    return
  end
  zr.obj.Set("extras_countdown", {text = StringGet("extras_again", seconds)})
  seconds = seconds - 1
  zr.obj.Set("extras_timer", {time = 1, playing = true})
end

function public.OnSubtitle(_, t)
  if t.show == 1 then
    public.subtitles_seen = public.subtitles_seen + 1
    zr.obj.Set("extras_subtitle", {text = StringGet(t.text_id)})
  else
    zr.obj.Set("extras_subtitle", {text = ""})
  end
end

function public.OnBack()
  zr.msg.Unsubscribe("Command_ShowSubtitles", extras.OnSubtitle)
  SwitchLevel("assets/levels/menu", "menu.Start()")
end
