// Resource ids of the controls.
#pragma once
