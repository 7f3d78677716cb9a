-- Creates the test session: one stereo track "Drums" with Dorv on it, and
-- (written into the session file, as Ardour's Lua cannot import audio) a
-- region over the two mono sources in%L.wav and in%R.wav, which the caller
-- copies into the session's audio folder. Environment: DORV_SESSION (folder),
-- DORV_FRAMES (length of the sources at 48 kHz), DORV_PLUGIN_TYPE (VST3 or LV2).
local dir = assert(os.getenv("DORV_SESSION"))
local frames = assert(tonumber(os.getenv("DORV_FRAMES")))
local pluginType = assert(os.getenv("DORV_PLUGIN_TYPE"))
local name = "dorvtest"

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, 48000), "cannot create the session")
local tracks = Session:new_audio_track(2, 2, nil, 1, "Drums",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "no track")
local dorv = ARDOUR.LuaAPI.new_plugin(Session, "Dorv", ARDOUR.PluginType[pluginType], "")
if dorv:isnil() then
    print("FAIL: Ardour does not know the " .. pluginType .. " plug-in Dorv")
    os.exit(1)
end
local route = tracks:front():to_route()
assert(route:add_processor_by_index(dorv, 0, nil, true) == 0)
-- Ardour connects new tracks to the master bus from a thread of its own,
-- which a busy machine may not have run before the save: connect here.
local master = Session:master_out():input()
for c = 0, 1 do
    local port = route:output():audio(c)
    local target = master:audio(c):name()
    if not port:connected_to(target) then assert(port:connect(target) == 0) end
    assert(port:connected_to(target), "no connection to " .. target)
end
Session:save_state("", false, false, false, false, false)
-- Let go of session objects first: Lua's collector must not free them after
-- the session (and its engine ports) are gone.
tracks, dorv, route, master = nil
collectgarbage()
close_session()

-- Ardour 7 positions: "a" and superclock ticks (282240000 per second).
local length = string.format("a%d", frames * 5880)
local file = dir .. "/" .. name .. ".ardour"
local xml = assert(io.open(file)):read("a")
local function region(id, wholeFile)
    return '<Region name="in" muted="0" opaque="1" locked="0" video-locked="0" automatic="0"'
        .. ' whole-file="' .. wholeFile .. '" import="1" external="0" sync-marked="0"'
        .. ' left-of-split="0" right-of-split="0" hidden="0" position-locked="0"'
        .. ' valid-transients="0" start="a0" length="' .. length .. '@a0" sync-position="a0"'
        .. ' ancestral-start="a0" ancestral-length="a0@a0" stretch="1" shift="1"'
        .. ' layering-index="0" tags="" contents="0" envelope-active="0" default-fade-in="0"'
        .. ' default-fade-out="0" fade-in-active="1" fade-out-active="1" scale-amplitude="1"'
        .. ' id="' .. id .. '" type="audio" first-edit="nothing" source-0="90001"'
        .. ' source-1="90002" master-source-0="90001" master-source-1="90002" channels="2"/>'
end
local function source(id, channelName)
    return '<Source name="in%' .. channelName .. '.wav" take-id="" type="audio" flags=""'
        .. ' id="' .. id .. '" natural-position="a0" captured-for="Drums" channel="0"'
        .. ' origin="" gain="1"/>'
end
local n
xml, n = xml:gsub("<Sources/>", function()
    return "<Sources>" .. source(90001, "L") .. source(90002, "R") .. "</Sources>"
end)
assert(n == 1, "no Sources")
xml, n = xml:gsub("<Regions/>", function() return "<Regions>" .. region(90003, 1) .. "</Regions>" end)
assert(n == 1, "no Regions")
xml, n = xml:gsub('(<Playlist [^>]-name="Drums"[^>]-)/>', function(open)
    return open .. ">" .. region(90004, 0) .. "</Playlist>"
end)
assert(n == 1, "no playlist for the track")
xml, n = xml:gsub("<Locations/>", function()
    return '<Locations><Location id="90005" name="session" start="a0" end="' .. length
        .. '" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>'
end)
assert(n == 1, "no Locations")
local out = assert(io.open(file, "w"))
out:write(xml)
out:close()
print("created " .. file)
