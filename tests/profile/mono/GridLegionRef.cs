// Reference for the record files: the game's stored classes declared as .NET declares them, written
// and read by the runtime's own BinaryFormatter. Build as GridLegion.exe (the assembly name must be
// "GridLegion"), then:
//   mono GridLegion.exe write DIR   writes the five record files (and two variants) with sample data
//   mono GridLegion.exe dump FILE   reads a file and prints its records as JSON
// The JSON has the same shape as the game's `save dump`, so the two can be compared value by value.

using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public enum ItemID { None = 0, Skill_None = 1202, Danh_Gan_1 = 1400 }

public enum ScheduleID { None = 0, DailyReward = 1, AdsWatchToday = 2, AdsWatchDelay = 3 }

[Serializable]
public class int2 {
    public int x;
    public int y;
    public int2(int x, int y) { this.x = x; this.y = y; }
}

[Serializable]
public class DoiHinh {
    public List<ItemID> quanIDs = new List<ItemID>();
    public List<int2> quanSlots = new List<int2>();
}

[Serializable]
public class UserHero {
    public ItemID id;
    public bool unlocked;
    public int videoUnlock;
    public int level = 1;
    public int curMaxLevel = 5;
    public int upStarCount;
    public int enemyLevelUpCount = 1;
}

[Serializable]
public class UserSkill {
    public ItemID id;
    public bool unlocked;
    public bool oneTimeUnlock;
    public int skillNext = 1;
    public int adsWatched;
    public int currentLevel = 1;
    public int goldUpgrade;
}

[Serializable]
public class UserData {
    public const int BaseGold = 288;  // constants are not stored
    public Dictionary<ItemID, int> items = new Dictionary<ItemID, int>();
    public List<UserHero> heroes = new List<UserHero>();
    public List<ItemID> heroIDs = new List<ItemID>();
    public bool tutCompleted;
    public ItemID usingHero = ItemID.Danh_Gan_1;
    public int map;
    public Dictionary<int, int> winCountMap = new Dictionary<int, int>();
    public DoiHinh doiHinh = new DoiHinh();
    public int sessionCount = -1;
    public List<int> completedTutID = new List<int>();
    private int _goldBuyMeele = BaseGold;
    private int _goldBuyRange = BaseGold;
    private int _mapIndex;
    private int _spriteBossIndex;
    public int thuaSlotRangeAds;
    public int thuaSlotMeeleAds;
    public bool isWatchAdsBuyUnit;
    private ItemID _usingSkill = ItemID.Skill_None;
    public List<UserSkill> skills = new List<UserSkill>();
    public int nextSkill = 1;
    public bool isOpenPopupCard;
    [NonSerialized] public int notStored = 77;

    public int GoldBuyMeele { get { return _goldBuyMeele; } set { _goldBuyMeele = value; } }
    public int GoldBuyRange { get { return _goldBuyRange; } set { _goldBuyRange = value; } }
    public int MapIndex { get { return _mapIndex; } set { _mapIndex = value; } }
    public int SpriteBossIndex { get { return _spriteBossIndex; } set { _spriteBossIndex = value; } }
    public ItemID UsingSkill { get { return _usingSkill; } set { _usingSkill = value; } }
}

[Serializable]
public class ScheduleTask {
    public ScheduleID id;
    public long startTime;
    public bool started;
    public int usedPeriodCount;
    public double onlineSeconds;
    [NonSerialized] public DateTime? cachedStart;
    [NonSerialized] public object _data;
    [NonSerialized] public bool _forceFinish;
}

[Serializable]
public class UserShopItem {
    public ItemID id;
}

[Serializable]
public class UserShopData {
    public int adsWatchToday;
    public List<UserShopItem> listUserShopItem;
}

[Serializable]
public class UserCollection {
    public ItemID id;
    public bool isClaimed;
}

[Serializable]
public class CollectionData {
    public List<UserCollection> userCollections;
}

[Serializable]
public class UserSpinTalent {
    public int spinCount;
    public bool spinFree;
}

// Minimal JSON text writer; field order follows the declarations.
class Json {
    readonly StringBuilder sb = new StringBuilder();
    readonly Stack<int> counts = new Stack<int>();  // items so far in each open container
    bool afterKey;

    void Before() {
        if (afterKey) { afterKey = false; return; }
        if (counts.Count == 0) return;
        if (counts.Peek() > 0) sb.Append(',');
        counts.Push(counts.Pop() + 1);
    }
    void Str(string s) {
        sb.Append('"');
        foreach (char c in s) {
            if (c == '"' || c == '\\') sb.Append('\\').Append(c);
            else if (c < ' ') sb.AppendFormat("\\u{0:x4}", (int)c);
            else sb.Append(c);
        }
        sb.Append('"');
    }
    public Json Key(string k) { Before(); Str(k); sb.Append(':'); afterKey = true; return this; }
    public Json Int(long v) { Before(); sb.Append(v.ToString(CultureInfo.InvariantCulture)); return this; }
    public Json Bool(bool v) { Before(); sb.Append(v ? "true" : "false"); return this; }
    public Json Double(double v) { Before(); sb.Append(v.ToString("R", CultureInfo.InvariantCulture)); return this; }
    public Json Text(string v) { Before(); Str(v); return this; }
    public Json Open(char c) { Before(); sb.Append(c); counts.Push(0); return this; }
    public Json Close(char c) { counts.Pop(); sb.Append(c); return this; }
    public override string ToString() { return sb.ToString(); }
}

public static class Program {
    static void Hero(Json j, UserHero h) {
        j.Open('{');
        j.Key("id").Int((int)h.id).Key("unlocked").Bool(h.unlocked).Key("videoUnlock").Int(h.videoUnlock);
        j.Key("level").Int(h.level).Key("curMaxLevel").Int(h.curMaxLevel).Key("upStarCount").Int(h.upStarCount);
        j.Key("enemyLevelUpCount").Int(h.enemyLevelUpCount);
        j.Close('}');
    }

    static void Skill(Json j, UserSkill s) {
        j.Open('{');
        j.Key("id").Int((int)s.id).Key("unlocked").Bool(s.unlocked).Key("oneTimeUnlock").Bool(s.oneTimeUnlock);
        j.Key("skillNext").Int(s.skillNext).Key("adsWatched").Int(s.adsWatched);
        j.Key("currentLevel").Int(s.currentLevel).Key("goldUpgrade").Int(s.goldUpgrade);
        j.Close('}');
    }

    static void List<T>(Json j, List<T> list, Action<Json, T> item) {
        j.Open('[');
        if (list != null) foreach (var e in list) item(j, e);
        j.Close(']');
    }

    // Looks every key up again, so a map whose comparer or buckets did not survive reading fails here.
    static void Map<K>(Json j, Dictionary<K, int> map, Func<K, int> key) {
        j.Open('{');
        if (map != null) {
            foreach (var kv in map) {
                int found;
                if (!map.TryGetValue(kv.Key, out found) || found != kv.Value) throw new Exception("map lookup failed");
                j.Key(key(kv.Key).ToString(CultureInfo.InvariantCulture)).Int(kv.Value);
            }
        }
        j.Close('}');
    }

    static void Dump(Json j, object root) {
        j.Open('{');
        if (root is UserData) {
            var u = (UserData)root;
            j.Key("type").Text("UserData").Key("value").Open('{');
            j.Key("items"); Map(j, u.items, k => (int)k);
            j.Key("heroes"); List(j, u.heroes, Hero);
            j.Key("heroIDs"); List(j, u.heroIDs, (jj, id) => jj.Int((int)id));
            j.Key("tutCompleted").Bool(u.tutCompleted).Key("usingHero").Int((int)u.usingHero).Key("map").Int(u.map);
            j.Key("winCountMap"); Map(j, u.winCountMap, k => k);
            j.Key("doiHinh").Open('{');
            j.Key("quanIDs"); List(j, u.doiHinh.quanIDs, (jj, id) => jj.Int((int)id));
            j.Key("quanSlots"); List(j, u.doiHinh.quanSlots, (jj, p) => jj.Open('{').Key("x").Int(p.x).Key("y").Int(p.y).Close('}'));
            j.Close('}');
            j.Key("sessionCount").Int(u.sessionCount);
            j.Key("completedTutID"); List(j, u.completedTutID, (jj, t) => jj.Int(t));
            j.Key("_goldBuyMeele").Int(u.GoldBuyMeele).Key("_goldBuyRange").Int(u.GoldBuyRange);
            j.Key("_mapIndex").Int(u.MapIndex).Key("_spriteBossIndex").Int(u.SpriteBossIndex);
            j.Key("thuaSlotRangeAds").Int(u.thuaSlotRangeAds).Key("thuaSlotMeeleAds").Int(u.thuaSlotMeeleAds);
            j.Key("isWatchAdsBuyUnit").Bool(u.isWatchAdsBuyUnit).Key("_usingSkill").Int((int)u.UsingSkill);
            j.Key("skills"); List(j, u.skills, Skill);
            j.Key("nextSkill").Int(u.nextSkill).Key("isOpenPopupCard").Bool(u.isOpenPopupCard);
            j.Close('}');
        } else if (root is List<ScheduleTask>) {
            j.Key("type").Text("List<ScheduleTask>").Key("value");
            List(j, (List<ScheduleTask>)root, (jj, t) => jj.Open('{').Key("id").Int((int)t.id)
                .Key("startTime").Int(t.startTime).Key("started").Bool(t.started)
                .Key("usedPeriodCount").Int(t.usedPeriodCount).Key("onlineSeconds").Double(t.onlineSeconds).Close('}'));
        } else if (root is UserShopData) {
            var s = (UserShopData)root;
            j.Key("type").Text("UserShopData").Key("value").Open('{').Key("adsWatchToday").Int(s.adsWatchToday);
            j.Key("listUserShopItem"); List(j, s.listUserShopItem, (jj, i) => jj.Open('{').Key("id").Int((int)i.id).Close('}'));
            j.Close('}');
        } else if (root is CollectionData) {
            var c = (CollectionData)root;
            j.Key("type").Text("CollectionData").Key("value").Open('{').Key("userCollections");
            List(j, c.userCollections, (jj, u) => jj.Open('{').Key("id").Int((int)u.id).Key("isClaimed").Bool(u.isClaimed).Close('}'));
            j.Close('}');
        } else if (root is UserSpinTalent) {
            var t = (UserSpinTalent)root;
            j.Key("type").Text("UserSpinTalent").Key("value").Open('{').Key("spinCount").Int(t.spinCount);
            j.Key("spinFree").Bool(t.spinFree).Close('}');
        } else {
            throw new Exception("unknown root type " + root.GetType().FullName);
        }
        j.Close('}');
    }

    static UserData SampleProfile() {
        var u = new UserData();
        u.items[(ItemID)10] = 512;
        u.items[(ItemID)1] = 1;
        u.items[(ItemID)3] = 0;
        u.items[(ItemID)8] = 42;
        u.items[(ItemID)(-5)] = -7;
        u.items[(ItemID)5] = int.MaxValue;
        int[] ids = { 101, 102, 103, 201, 202 };
        foreach (int id in ids) {  // five of them: the lists keep three spare slots
            u.heroIDs.Add((ItemID)id);
            var h = new UserHero { id = (ItemID)id, unlocked = id == 101 || id == 201, videoUnlock = id % 3, level = id % 7 };
            h.curMaxLevel = 10;
            h.upStarCount = 1;
            h.enemyLevelUpCount = 2;
            u.heroes.Add(h);
        }
        u.tutCompleted = true;
        u.usingHero = (ItemID)101;
        u.map = 2;
        u.winCountMap[0] = 3;
        u.winCountMap[2] = 11;
        u.doiHinh.quanIDs.Add((ItemID)201);
        u.doiHinh.quanIDs.Add((ItemID)101);
        u.doiHinh.quanSlots.Add(new int2(4, 0));
        u.doiHinh.quanSlots.Add(new int2(2, 0));
        u.sessionCount = 9;
        u.completedTutID.AddRange(new[] { 1, 2, 2, 5 });
        u.GoldBuyMeele = 416;
        u.GoldBuyRange = 544;
        u.MapIndex = 3;
        u.SpriteBossIndex = 1;
        u.thuaSlotRangeAds = 1;
        u.thuaSlotMeeleAds = 2;
        u.isWatchAdsBuyUnit = true;
        u.UsingSkill = (ItemID)301;
        int[] skills = { 300, 301, 302 };
        foreach (int id in skills) {
            u.skills.Add(new UserSkill { id = (ItemID)id, unlocked = id != 302, oneTimeUnlock = id == 302, adsWatched = 1,
                                         currentLevel = id - 299, goldUpgrade = 1000 + id });
        }
        u.nextSkill = 2;
        u.isOpenPopupCard = true;
        return u;
    }

    static void Save(string path, object graph) {
        using (var s = File.Create(path)) new BinaryFormatter().Serialize(s, graph);
    }

    static int Main(string[] args) {
        try {
            if (args.Length == 2 && args[0] == "write") {
                string dir = args[1];
                Save(Path.Combine(dir, "UserDataPath"), SampleProfile());
                // A new profile: maps that never held an entry, empty lists, the default formation.
                var fresh = new UserData();
                fresh.doiHinh.quanIDs.Add((ItemID)201);
                fresh.doiHinh.quanSlots.Add(new int2(4, 0));
                Save(Path.Combine(dir, "UserDataPath.fresh"), fresh);
                var tasks = new List<ScheduleTask>();
                tasks.Add(new ScheduleTask { id = ScheduleID.AdsWatchToday, startTime = 638712345678901234, started = true, onlineSeconds = 12.5 });
                tasks.Add(new ScheduleTask { id = ScheduleID.AdsWatchDelay, startTime = 0, usedPeriodCount = 2, onlineSeconds = 0.1 });
                tasks.Add(new ScheduleTask { id = ScheduleID.DailyReward, startTime = long.MaxValue, started = true, onlineSeconds = -3.25e-7 });
                Save(Path.Combine(dir, "TimeSchedulePath"), tasks);
                var shop = new UserShopData { adsWatchToday = 3, listUserShopItem = new List<UserShopItem>() };
                shop.listUserShopItem.Add(new UserShopItem { id = (ItemID)401 });
                shop.listUserShopItem.Add(new UserShopItem { id = (ItemID)402 });
                Save(Path.Combine(dir, "ShopManagerPath"), shop);
                var col = new CollectionData { userCollections = new List<UserCollection>() };
                int[] units = { 103, 204, 205, 106, 207, 108, 109, 210 };
                foreach (int id in units) col.userCollections.Add(new UserCollection { id = (ItemID)id, isClaimed = id < 200 });
                Save(Path.Combine(dir, "CollectionManagerPath"), col);
                Save(Path.Combine(dir, "SpinTalentManagerPath"), new UserSpinTalent { spinCount = 7, spinFree = true });
                // A list of records with nulls in its spare capacity only, never in its count.
                var empty = new CollectionData { userCollections = new List<UserCollection>(16) };
                Save(Path.Combine(dir, "CollectionManagerPath.empty"), empty);
                return 0;
            }
            if (args.Length == 2 && args[0] == "dump") {
                object root;
                using (var s = File.OpenRead(args[1])) root = new BinaryFormatter().Deserialize(s);
                var j = new Json();
                Dump(j, root);
                Console.WriteLine(j.ToString());
                return 0;
            }
            Console.Error.WriteLine("usage: GridLegion.exe write DIR | dump FILE");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine(e.ToString());
            return 1;
        }
    }
}
