// Writes and reads table streams with the .NET binary formatter (Mono), to
// check our reader and writer against it.
//   fixtures DIR            the test fixtures (tests/config/fixtures)
//   roundtrip IN OUT        read a stream into the game's classes, write it again
//   dump IN                 one line per record, fields in declared order
//   bench RECORDS REPEATS   time writing and reading a shop table of RECORDS items
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;
using Assets.Config;

static class Interop
{
    static int Main(string[] args)
    {
        try
        {
            if (args.Length == 2 && args[0] == "fixtures") return Fixtures(args[1]);
            if (args.Length == 3 && args[0] == "roundtrip") return RoundTrip(args[1], args[2]);
            if (args.Length == 2 && args[0] == "dump") return Dump(args[1]);
            if (args.Length == 3 && args[0] == "bench") return Bench(int.Parse(args[1]), int.Parse(args[2]));
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("error: " + e.Message);
            return 1;
        }
        Console.Error.WriteLine("usage: fixtures DIR | roundtrip IN OUT | dump IN | bench RECORDS REPEATS");
        return 2;
    }

    static void Save(object table, string file)
    {
        using (var f = File.Create(file)) new BinaryFormatter().Serialize(f, table);
    }

    static object Load(string file)
    {
        using (var f = File.OpenRead(file)) return new BinaryFormatter().Deserialize(f);
    }

    static string Suffix()
    {
#if LIBRARY_RENAMED
        return "renamed";
#elif DATAS_PRIVATE
        return "private";
#elif DATAS_PROTECTED
        return "protected";
#else
        return "public";
#endif
    }

    static int Fixtures(string dir)
    {
        Directory.CreateDirectory(dir);
        // One string object in two fields; a null; Chinese and an emoji; keys
        // entered out of order.
        string shared = new string(new[] { '共', '享' });
        var shop = new ShopDataConfig();
        shop.AddData(new ShopData { ID = 2001, Describe_CN = shared, Describe_EN = shared, Icon = null, Model = "pin_2001",
                                    BuyType = 5, Price = 0, Type = 2, Had = 1 });
        shop.AddData(new ShopData { ID = 1001, Describe_CN = "小熊😀", Describe_EN = "Bear", Icon = "char_1001",
                                    Model = "char_1001", BuyType = 1, Price = 4294967295, Type = 1, Had = 0 });
        shop.AddData(new ShopData { ID = 1002, Describe_CN = "", Describe_EN = "Fox", Icon = "char_1002",
                                    Model = "char_1002", BuyType = 2, Price = 300, Type = 1, Had = 0 });
        Save(shop, Path.Combine(dir, "ShopData_" + Suffix() + ".bytes"));
        if (Suffix() != "public") return 0;

        Save(new ShopDataConfig(), Path.Combine(dir, "ShopData_empty.bytes"));

        var box = new BoxDataConfig();
        box.AddData(new BoxData { ID = 1, Num = 50, Rate = 60, Type = 1 });
        box.AddData(new BoxData { ID = 2, Num = -5, Rate = int.MinValue, Type = 2 });
        box.AddData(new BoxData { ID = 3, Num = int.MaxValue, Rate = 0, Type = 3 });
        Save(box, Path.Combine(dir, "BoxData.bytes"));

        var gacha = new GachaPoolItemConfig();
        gacha.AddData(new GachaPoolItem { ID = 1, isCoin = true, modelId = 0, modelImg = null, num = 100, isGet = false });
        gacha.AddData(new GachaPoolItem { ID = 2, isCoin = false, modelId = 1003, modelImg = "char_1003", num = 0, isGet = true });
        Save(gacha, Path.Combine(dir, "GachaPoolItem.bytes"));

        var texts = new ConstStringDataConfig();
        texts.AddData(new ConstStringData { ID = 1, CN = "第\\n关", EN = "Level/n", Des = "level title" });
        texts.AddData(new ConstStringData { ID = 14, CN = "金币不足", EN = "Not enough coins", Des = null });
        Save(texts, Path.Combine(dir, "ConstStringData.bytes"));

        var sample = new TestConfigDataConfig();
        sample.AddData(new TestConfigData { ID = 7, Name = "sample", Content = "a\\nb" });
        Save(sample, Path.Combine(dir, "TestConfigData.bytes"));
        return 0;
    }

    static int RoundTrip(string input, string output)
    {
        Save(Load(input), output);
        return 0;
    }

    static string Quote(object v)
    {
        if (v == null) return "null";
        if (v is string)
        {
            var sb = new StringBuilder("\"");
            foreach (char c in (string)v)
            {
                if (c == '"' || c == '\\') sb.Append('\\').Append(c);
                else if (c == '\n') sb.Append("\\n");
                else if (c < 0x20) sb.AppendFormat("\\u{0:x4}", (int)c);
                else sb.Append(c);
            }
            return sb.Append('"').ToString();
        }
        if (v is bool) return (bool)v ? "true" : "false";
        return Convert.ToString(v, System.Globalization.CultureInfo.InvariantCulture);
    }

    static int Dump(string input)
    {
        object table = Load(input);
        var getList = table.GetType().GetMethod("GetDataList");
        var list = (System.Collections.IEnumerable)getList.Invoke(table, null);
        Console.OutputEncoding = new UTF8Encoding(false);
        Console.WriteLine(table.GetType().FullName);
        foreach (object record in list)
        {
            var parts = new List<string>();
            foreach (var f in record.GetType().GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
                parts.Add(f.Name + "=" + Quote(f.GetValue(record)));
            Console.WriteLine(string.Join(" ", parts.ToArray()));
        }
        return 0;
    }

    static ShopDataConfig BenchTable(int records)
    {
        var t = new ShopDataConfig();
        for (int i = 0; i < records; ++i)
        {
            uint id = (uint)(1001 + i);
            t.AddData(new ShopData { ID = id, Describe_CN = "皮肤" + i, Describe_EN = "Skin " + i, Icon = "char_" + id,
                                     Model = "char_" + id, BuyType = (uint)(i % 3 == 2 ? 5 : i % 3 + 1),
                                     Price = (uint)(100 * (i % 20)), Type = (uint)(i % 2 + 1), Had = (uint)(i % 7 == 0 ? 1 : 0) });
        }
        return t;
    }

    static int Bench(int records, int repeats)
    {
        var table = BenchTable(records);
        var formatter = new BinaryFormatter();
        byte[] bytes;
        using (var m = new MemoryStream()) { formatter.Serialize(m, table); bytes = m.ToArray(); }
        var watch = Stopwatch.StartNew();
        for (int r = 0; r < repeats; ++r)
            using (var m = new MemoryStream()) formatter.Serialize(m, table);
        double write = watch.Elapsed.TotalSeconds / repeats;
        watch.Restart();
        for (int r = 0; r < repeats; ++r)
            using (var m = new MemoryStream(bytes)) formatter.Deserialize(m);
        double read = watch.Elapsed.TotalSeconds / repeats;
        Console.WriteLine("bytes {0}", bytes.Length);
        Console.WriteLine("write_seconds {0:F6} write_MBps {1:F2} write_records_per_s {2:F0}", write, bytes.Length / write / 1e6, records / write);
        Console.WriteLine("read_seconds {0:F6} read_MBps {1:F2} read_records_per_s {2:F0}", read, bytes.Length / read / 1e6, records / read);
        return 0;
    }
}
