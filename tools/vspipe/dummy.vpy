# Installation test script of the "Identify GPU device IDs" check, run from
# the application folder as vs\dummy.vpy: it opens the test clip through a
# Vulkan filter, whose start prints one line per Vulkan device.
import tempfile
import vapoursynth as vs
from vapoursynth import core

core.std.LoadPlugin("vs/plugins/liblsmashsource.dll")
core.std.LoadPlugin("vs/plugins/librife.dll")

clip = core.lsmas.LWLibavSource(source="vs/dummy.mkv", cachefile=tempfile.gettempdir() + "\\dummy.lwi")
clip = core.resize.Bicubic(clip, format=vs.RGBS, matrix_in_s="709")
clip = core.rife.RIFE(clip, model=0, gpu_id=0, gpu_thread=1)
clip.set_output()
