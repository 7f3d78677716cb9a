-- Loads the test session, sets Dorv's eight parameters to the plain values in
-- DORV_PARAMS (blank-separated, in table order), lets the engine run so the
-- plug-in holds them, and saves.
local dir = assert(os.getenv("DORV_SESSION"))
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(load_session(dir, "dorvtest"), "cannot load the session")
local dorv = Session:route_by_name("Drums"):nth_plugin(0)
if dorv:isnil() or dorv:name() ~= "Dorv" then
    print("FAIL: Dorv is missing from the loaded session")
    os.exit(1)
end
-- Right after loading, process cycles may pass before the routes run: let
-- the session settle first.
assert(ARDOUR.LuaAPI.wait_for_process_callback(50, 20000), "the engine does not run")
local i = 0
for v in string.gmatch(assert(os.getenv("DORV_PARAMS")), "%S+") do
    assert(ARDOUR.LuaAPI.set_processor_param(dorv, i, tonumber(v)), "cannot set parameter " .. i)
    i = i + 1
end
assert(i == 8, "eight values expected")
-- The saved chunk holds what the plug-in had at its last process call: the
-- new values reach it with the next cycles.
assert(ARDOUR.LuaAPI.wait_for_process_callback(50, 20000), "the engine does not run")
Session:save_state("", false, false, false, false, false)
-- Let go of session objects first: Lua's collector must not free them after
-- the session (and its engine ports) are gone.
dorv = nil
collectgarbage()
close_session()
print("saved")
