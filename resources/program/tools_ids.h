// Resource ids of the tools.
#pragma once
