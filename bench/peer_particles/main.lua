-- The scene of bench/particles for LOVE: one ParticleSystem with a buffer of
-- N, an 8 x 8 white texture drawn 1:1 with alpha blending, births spread
-- uniformly over the 1024 x 768 window during the first ten frames, 20 px/s
-- in every direction, a spin of 1 rad/s and a lifetime longer than the run,
-- stepped by 1/60 s a frame. After 15 warm-up frames it prints the live
-- count, the frames measured and the median and 99th-percentile frame time
-- of the next 60, as bench/particles does.
--
-- LOVE alone queues about 125 frames on the offscreen driver (two seconds at
-- 20,000 particles) before it blocks for over a second, and then it keeps
-- one frame in about 40 ms: the 75 frames measured would only time the
-- submission. So the peer holds at most two frames in flight, as our device
-- does (bench/peer_shared/peer.lua).
--   love bench/peer_particles N          LOVE's own main loop
--   love bench/peer_particles N nosleep  the same loop without its 1 ms sleep
-- A third argument "queued" leaves the frames in flight unbounded, as LOVE
-- has them by itself on this driver.
package.path = love.filesystem.getSource() .. "/../peer_shared/?.lua;" .. package.path
local peer = require("peer")

local kWidth, kHeight = 1024, 768
local kWarmUp, kMeasured, kBirthFrames, kStep = 15, 60, 10, 1 / 60

local count = tonumber(arg[2]) or 10000
local nosleep = arg[3] == "nosleep"
local queued = arg[3] == "queued" or arg[4] == "queued"
local system
local frames, last, measured = 0, nil, {}

function love.load()
    local data = love.image.newImageData(8, 8)
    data:mapPixel(function() return 1, 1, 1, 1 end)
    local image = love.graphics.newImage(data)
    system = love.graphics.newParticleSystem(image, count)
    system:setPosition(kWidth / 2, kHeight / 2)
    system:setEmissionArea("uniform", kWidth / 2, kHeight / 2)
    system:setParticleLifetime(1000)
    system:setSpeed(20)
    system:setSpread(2 * math.pi)
    system:setSpin(1)
    system:setEmissionRate(0)
    love.graphics.setBlendMode("alpha")
end

function love.update()
    local now = love.timer.getTime()
    if frames > kWarmUp then
        measured[#measured + 1] = (now - last) * 1000
    end
    last = now
    frames = frames + 1
    if #measured >= kMeasured then
        table.sort(measured)
        print(string.format("%8d %6d %9.2f %8.2f", system:getCount(), #measured, peer.percentile(measured, 0.5),
            peer.percentile(measured, 0.99)))
        love.event.quit()
    end
    if frames <= kBirthFrames then
        system:emit(math.ceil(count / kBirthFrames))
    end
    system:update(kStep)
end

function love.draw()
    love.graphics.draw(system)
end

if not queued then
    peer.boundFramesInFlight()
end

-- LOVE 11's own love.run, less the love.timer.sleep(0.001) at the end of
-- each frame.
if nosleep then
    function love.run()
        if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
        if love.timer then love.timer.step() end
        local dt = 0
        return function()
            if love.event then
                love.event.pump()
                for name, a, b, c, d, e, f in love.event.poll() do
                    if name == "quit" then
                        if not love.quit or not love.quit() then
                            return a or 0
                        end
                    end
                    love.handlers[name](a, b, c, d, e, f)
                end
            end
            if love.timer then dt = love.timer.step() end
            if love.update then love.update(dt) end
            if love.graphics and love.graphics.isActive() then
                love.graphics.origin()
                love.graphics.clear(love.graphics.getBackgroundColor())
                if love.draw then love.draw() end
                love.graphics.present()
            end
        end
    end
end
