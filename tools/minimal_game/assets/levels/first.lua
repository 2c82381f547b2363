-- name=first
-- The one level of the minimal game: its scene goes into the level's view.
-- With ZEROVA_AUTOPLAY=1 the game quits by itself after a few seconds.
function public.Start()
  zr.obj.Attach("first_scene", "za_level_internal")
  if zr.config.GetData("environment.ZEROVA_AUTOPLAY") == "1" then
    zr.obj.Set("first_autoplay", {playing = true})
  end
end

function public.OnAutoplayEnd()
  Quit()
end
